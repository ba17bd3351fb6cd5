/*
 * Runs the print screen for a calling screen: returns false at once without the print right,
 * otherwise fills the shared print screen with the company record, datasets, module name and
 * column lists, shows it modally, logs a successful print and reports whether one happened.
 */
#include "PrintEntry.h"

#include "data/Interaction.h"
#include "data/udm.h"
#include "uFrmPrint.h"

namespace {

// Releases the print screen however the print action ends.
struct PrintScreenRelease {
    ~PrintScreenRelease() { TfrmPrint::freeInstance(); }
};

} // namespace

bool printDataset(QWidget *owner, const QString &module, Dataset *master, const PrintColumns &columns, Dataset *detail,
                  const PrintColumns &headerFields)
{
    TfrmDM &dm = TfrmDM::instance();
    if (!dm.requireUserRight(owner, module, QStringLiteral("can_print")))
        return false;
    dm.getCompanyInfo();
    // Declared after the early return, so the screen is released on every later exit, an exception
    // included.
    PrintScreenRelease release;
    TfrmPrint *screen = TfrmPrint::getInstance();
    if (owner)
        screen->setParent(owner, screen->windowFlags()); // shown over the screen that prints
    screen->setCompanyData(&dm.fdCompany);
    screen->setDatasetDetail(detail);
    screen->setDataset(master);
    screen->setModularName(module);
    screen->setBandedTableView(columns);
    screen->setHeaderFields(headerFields);
    screen->getMainData();
    interaction().runModal(screen);
    const bool printed = screen->printed();
    if (printed)
        dm.writeLog(module, QStringLiteral("打印"));
    return printed;
}
