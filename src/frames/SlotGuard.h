#pragma once

#include <functional>

class QWidget;

// Runs a handler where a frame connects a button, an action or a grid event
// to it. A database error (or any other std::exception) raised inside is shown
// in the general "错误" display and goes no further: an exception must never
// unwind through Qt's event and signal dispatch. True when the handler ran to
// its end.
bool runGuarded(QWidget *owner, const std::function<void()> &handler);
