/*
 * Edits a line of name masks in a modal box and hands it back as bytes. The caller fills the field
 * with setMasks before running the dialog and reads masks after it was accepted.
 */
#include "ExcludeDialog.h"

#include <ui/common/NativeText.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TExcludeDialog::TExcludeDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExcludeDialog"));
    setWindowTitle(QStringLiteral("Exclude"));
    auto* label = new QLabel(QStringLiteral("&Names to leave out, separated by \";\":"), this);
    label->setObjectName(QStringLiteral("ExcludeLabel"));
    ExcludeEdit = new QLineEdit(this);
    ExcludeEdit->setObjectName(QStringLiteral("ExcludeEdit"));
    ExcludeEdit->setPlaceholderText(QStringLiteral(".git;node_modules;*.tmp"));
    ExcludeEdit->setMinimumWidth(320);
    label->setBuddy(ExcludeEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("ExcludeButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* box = new QVBoxLayout(this);
    box->addWidget(label);
    box->addWidget(ExcludeEdit);
    box->addWidget(buttons);
}

QByteArray TExcludeDialog::masks() const
{
    const QString text = ExcludeEdit->text();
    // Decoding for display can lose bytes, so an untouched field returns the bytes that were set.
    // Only a text that differs from their decoded form is encoded anew.
    return text == ui::displayText(m_masks) ? m_masks : ui::nativeBytes(text);
}

void TExcludeDialog::setMasks(const QByteArray& masks)
{
    // Kept beside the field because masks() compares the field with it.
    m_masks = masks;
    ExcludeEdit->setText(ui::displayText(masks));
}
