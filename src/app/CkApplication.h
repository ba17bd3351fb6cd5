#pragma once

#include <QApplication>

// The application object. Errors stop at the slot that raised them
// (data/SlotGuard.h); an error that still reaches the event loop, from an
// event handler, is shown here in the same "错误" box, so that nothing fails
// silently.
class CkApplication : public QApplication
{
public:
    CkApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
