#pragma once
// The small looping animation of the progress window: a sheet flying from
// folder to folder (copy), a sheet crumbling away (delete), or a sheet
// dropping into a bin (recycle).  Drawn with QPainter, frame by frame.

#include <QTimer>
#include <QWidget>

class StatusAnimation : public QWidget {
    Q_OBJECT
public:
    enum class Kind { CopyFiles, DeleteFile, RecycleFile };
    static constexpr int kFrameCount = 36;

    explicit StatusAnimation(QWidget* parent = nullptr);

    void setKind(Kind kind);
    Kind kind() const { return m_kind; }
    // Plays from the first frame, looping, until stopped.
    void start();
    // Stops and shows the stop frame.
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    int frame() const { return m_frame; }
    // The frame shown while inactive.
    int stopFrame() const { return m_stopFrame; }
    void setStopFrame(int frame);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void nextFrame();
    void drawFolder(QPainter& p, QRectF r) const;
    void drawSheet(QPainter& p, QPointF centre, qreal angle, qreal scale) const;
    void drawBin(QPainter& p, QRectF r) const;

    Kind m_kind = Kind::CopyFiles;
    QTimer m_timer;
    int m_frame = 0;
    int m_stopFrame = 34;
};
