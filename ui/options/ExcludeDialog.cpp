/*
 * Shows the masks as editable text while keeping the bytes they came from, so that confirming
 * without an edit hands back exactly what setMasks() was given.
 */
#include "ExcludeDialog.h"

#include <ui/common/NativeText.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

ExcludeDialog::ExcludeDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExcludeDialog"));
    setWindowTitle(QStringLiteral("Exclude"));
    auto* label = new QLabel(QStringLiteral("&Names to leave out, separated by \";\":"), this);
    label->setObjectName(QStringLiteral("ExcludeLabel"));
    masksEdit = new QLineEdit(this);
    masksEdit->setObjectName(QStringLiteral("ExcludeEdit"));
    masksEdit->setPlaceholderText(QStringLiteral(".git;node_modules;*.tmp"));
    masksEdit->setMinimumWidth(320);
    label->setBuddy(masksEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("ExcludeButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* box = new QVBoxLayout(this);
    box->addWidget(label);
    box->addWidget(masksEdit);
    box->addWidget(buttons);
}

QByteArray ExcludeDialog::masks() const
{
    const QString text = masksEdit->text();
    // Decoding for display can lose bytes, so converting the text back could yield different
    // masks. Text that still equals the displayed form of m_masks, even after being edited and
    // restored, returns the stored bytes; other text is converted, and an emptied field gives the
    // converted empty text.
    return text == ui::displayText(m_masks) ? m_masks : ui::nativeBytes(text);
}

void ExcludeDialog::setMasks(const QByteArray& masks)
{
    m_masks = masks;
    masksEdit->setText(ui::displayText(masks));
}
