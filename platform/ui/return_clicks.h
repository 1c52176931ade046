#pragma once

class QWidget;

namespace platform {

// Return or Enter on a focused push button of window clicks it, as on the
// designed platform, where the focused button takes Return. Qt buttons take
// only Space, and Return only through a dialog's default button, which the
// designed windows do not have. Applies to the push buttons window holds when
// this is called; Return elsewhere (an edit, a list) is left alone.
void ReturnClicksFocusedButtons(QWidget &window);

}  // namespace platform
