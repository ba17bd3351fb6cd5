#include "DateParts.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QLineEdit>

namespace {

class PartSelector final : public QObject
{
public:
    explicit PartSelector(QDateTimeEdit *box) : QObject(box), m_box(box) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // By the release the click has put the cursor into the part it means.
        if (event->type() == QEvent::MouseButtonRelease)
            m_box->setSelectedSection(m_box->currentSection());
        return false;
    }

private:
    QDateTimeEdit *m_box;
};

} // namespace

void typeOverDateParts(QDateTimeEdit *box)
{
    if (auto *text = box->findChild<QLineEdit *>())
        text->installEventFilter(new PartSelector(box));
}
