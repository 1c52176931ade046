/*
 * The text lives in an ElidedLine added with stretch 1 so it fills the bar; SetSimpleText and
 * SimpleText just forward to it.
 */
#include "platform/ui/simple_status_bar.h"

#include "platform/ui/elided_line.h"

namespace platform {

SimpleStatusBar::SimpleStatusBar(QWidget *parent) : QStatusBar(parent) {
    line_ = new ElidedLine(this);
    line_->setObjectName(QStringLiteral("simpleText"));
    addWidget(line_, 1);
}

void SimpleStatusBar::SetSimpleText(const QString &text) { line_->SetText(text); }

QString SimpleStatusBar::SimpleText() const { return line_->Text(); }

}  // namespace platform
