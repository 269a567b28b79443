#include "ViewsEndToEndSteps.h"

#include "EndToEndRun.h"
#include "FolderUtils.h"
#include "XoMultiLang.h"

#include <QCoreApplication>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

constexpr int32_t ContactKind = 1;

} // namespace

QWidget* CreateContactGroupTreeHost()
{
    auto host = std::make_unique<QWidget>(nullptr, Qt::Window);
    host->setObjectName(QStringLiteral("ContactGroupTreeHost"));
    host->setWindowTitle(TXoRSStore::Sole()->Folders());
    auto* layout = new QVBoxLayout(host.get());
    auto* tree = new QTreeWidget(host.get());
    tree->setObjectName(QStringLiteral("tvFolders"));
    tree->setHeaderHidden(true);
    layout->addWidget(tree);
    TFolderUtils::FillFolderList(ContactKind, tree, true, true, true);
    tree->expandAll();
    host->resize(480, 400);
    return host.release();
}

void RegisterViewEndToEndSteps()
{
    TEndToEndRun::RegisterStep(QStringLiteral("ContactGroupTree"), [](TEndToEndRun& ARun) {
        std::unique_ptr<QWidget> host(CreateContactGroupTreeHost());
        host->show();
        QCoreApplication::processEvents();
        ARun.Capture(host.get(), QStringLiteral("ContactGroupTree"));
    });
}
