#pragma once
// The "Exclude" dialog of "Comparison Options": one field of name masks
// separated by ";" (for example .git;node_modules;*.tmp) that a comparison
// leaves out.

#include <QDialog>

class QLineEdit;

class ExcludeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ExcludeDialog(QWidget* parent = nullptr);

    // The field's text as native bytes, and setting it from them.
    QByteArray masks() const;
    void setMasks(const QByteArray& masks);

    QLineEdit* masksEdit = nullptr;

private:
    QByteArray m_masks; // as set: bytes that do not decode stay as they were
};
