#include "qvMultiLangWidgets.h"

#include "qvMultiLang.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>

namespace {

const QString HintSuffix = QStringLiteral(".Hint");
const QString ItemsSuffix = QStringLiteral(".Items");

// Line i goes to element i for every i below both counts.
template <class TSetter> void ApplyLines(const QStringList& ALines, int ACount, TSetter ASet)
{
    const int count = std::min(static_cast<int>(ALines.size()), ACount);
    for (int i = 0; i < count; ++i)
        ASet(i, ALines[i]);
}

// ---------------------------------------------------------------------------
// Actions

// An action's tool tip falls back to its text; only a tool tip of its own counts as a hint.
bool ActionHasHint(QAction* AAction)
{
    QAction probe;
    probe.setText(AAction->text());
    probe.setIconText(AAction->iconText());
    return !AAction->toolTip().isEmpty() && AAction->toolTip() != probe.toolTip();
}

class TActionRule : public IqvLocalizeRule {
public:
    bool Matches(QObject* AComponent) const override { return qobject_cast<QAction*>(AComponent) != nullptr; }
    void Localize(QObject* AComponent, const TqvLangSection& ASection, bool) override
    {
        auto* action = static_cast<QAction*>(AComponent);
        const QString name = action->objectName();
        const bool hasHint = ActionHasHint(action);
        const QString caption = ASection.Value(name);
        if (!caption.isEmpty())
            action->setText(caption);
        if (hasHint) {
            const QString hint = ASection.Value(name + HintSuffix);
            if (!hint.isEmpty())
                action->setToolTip(hint);
        }
    }
    void Generate(QObject* AComponent, TqvLangSectionWriter& ASection) override
    {
        auto* action = static_cast<QAction*>(AComponent);
        ASection.WriteValue(action->objectName(), action->text());
        if (ActionHasHint(action))
            ASection.WriteValue(action->objectName() + HintSuffix, action->toolTip());
    }
    bool WalkChildren(QObject*) const override { return false; }
};

// ---------------------------------------------------------------------------
// List views

bool IsTreeWidgetList(QObject* AComponent)
{
    auto* tree = qobject_cast<QTreeWidget*>(AComponent);
    return tree && !tree->rootIsDecorated();
}

const char* const LanguageListViewProperty = "qvLanguageListView";

// The model of a view marked as a list view; nullptr for any other component.
QAbstractItemModel* ListModelOf(QObject* AComponent)
{
    auto* view = qobject_cast<QAbstractItemView*>(AComponent);
    return view && view->property(LanguageListViewProperty).toBool() ? view->model() : nullptr;
}

QStringList ColumnCaptions(QObject* AComponent)
{
    QStringList captions;
    if (auto* tree = qobject_cast<QTreeWidget*>(AComponent)) {
        for (int c = 0; c < tree->columnCount(); ++c)
            captions << tree->headerItem()->text(c);
    } else if (auto* table = qobject_cast<QTableWidget*>(AComponent)) {
        for (int c = 0; c < table->columnCount(); ++c)
            captions << (table->horizontalHeaderItem(c) ? table->horizontalHeaderItem(c)->text() : QString());
    } else if (QAbstractItemModel* model = ListModelOf(AComponent)) {
        for (int c = 0; c < model->columnCount(); ++c)
            captions << model->headerData(c, Qt::Horizontal).toString();
    }
    return captions;
}

// The row texts in their order: each row's caption, then its existing sub-items.
// AVisit(row, column, text) is called for each; setters pass a text to write.
template <class TVisit> void VisitRows(QObject* AComponent, TVisit AVisit)
{
    if (auto* list = qobject_cast<QListWidget*>(AComponent)) {
        for (int r = 0; r < list->count(); ++r)
            if (!AVisit([&](const QString* AText) {
                    if (AText)
                        list->item(r)->setText(*AText);
                    return list->item(r)->text();
                }))
                return;
    } else if (auto* tree = qobject_cast<QTreeWidget*>(AComponent)) {
        for (int r = 0; r < tree->topLevelItemCount(); ++r) {
            QTreeWidgetItem* item = tree->topLevelItem(r);
            const int columns = std::max(1, std::min(item->columnCount(), tree->columnCount()));
            for (int c = 0; c < columns; ++c)
                if (!AVisit([&](const QString* AText) {
                        if (AText)
                            item->setText(c, *AText);
                        return item->text(c);
                    }))
                    return;
        }
    } else if (auto* table = qobject_cast<QTableWidget*>(AComponent)) {
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c) {
                QTableWidgetItem* item = table->item(r, c);
                // The row's caption always takes a line; sub-items only where they exist.
                if (!item && c > 0)
                    continue;
                if (!AVisit([&](const QString* AText) {
                        if (AText && item)
                            item->setText(*AText);
                        return item ? item->text() : QString();
                    }))
                    return;
            }
    }
}

class TListViewRule : public IqvLocalizeRule {
public:
    bool Matches(QObject* AComponent) const override
    {
        return qobject_cast<QListWidget*>(AComponent) || qobject_cast<QTableWidget*>(AComponent) ||
               IsTreeWidgetList(AComponent) || ListModelOf(AComponent);
    }
    void Localize(QObject* AComponent, const TqvLangSection& ASection, bool) override
    {
        const QSignalBlocker blocker(AComponent);
        const QString name = AComponent->objectName();
        const QStringList columns = ASection.Lines(name);
        ApplyLines(columns, static_cast<int>(ColumnCaptions(AComponent).size()), [&](int AIndex, const QString& AText) {
            if (auto* tree = qobject_cast<QTreeWidget*>(AComponent)) {
                tree->headerItem()->setText(AIndex, AText);
            } else if (auto* table = qobject_cast<QTableWidget*>(AComponent)) {
                if (!table->horizontalHeaderItem(AIndex))
                    table->setHorizontalHeaderItem(AIndex, new QTableWidgetItem());
                table->horizontalHeaderItem(AIndex)->setText(AText);
            } else if (QAbstractItemModel* model = ListModelOf(AComponent)) {
                model->setHeaderData(AIndex, Qt::Horizontal, AText);
            }
        });
        const QStringList rows = ASection.Lines(name + ItemsSuffix);
        qsizetype next = 0;
        VisitRows(AComponent, [&](const auto& AAccess) {
            if (next >= rows.size())
                return false;
            AAccess(&rows[next++]);
            return true;
        });
    }
    void Generate(QObject* AComponent, TqvLangSectionWriter& ASection) override
    {
        const QString name = AComponent->objectName();
        ASection.WriteLines(name, ColumnCaptions(AComponent));
        QStringList rows;
        VisitRows(AComponent, [&](const auto& AAccess) {
            rows << AAccess(nullptr);
            return true;
        });
        ASection.WriteLines(name + ItemsSuffix, rows);
    }
    bool WalkChildren(QObject*) const override { return false; }
};

// ---------------------------------------------------------------------------
// Tree views

void CollectNodes(QTreeWidgetItem* AItem, QList<QTreeWidgetItem*>& ANodes)
{
    ANodes << AItem;
    for (int i = 0; i < AItem->childCount(); ++i)
        CollectNodes(AItem->child(i), ANodes);
}

QList<QTreeWidgetItem*> AllNodes(QTreeWidget* ATree)
{
    QList<QTreeWidgetItem*> nodes;
    for (int i = 0; i < ATree->topLevelItemCount(); ++i)
        CollectNodes(ATree->topLevelItem(i), nodes);
    return nodes;
}

class TTreeViewRule : public IqvLocalizeRule {
public:
    bool Matches(QObject* AComponent) const override { return qobject_cast<QTreeWidget*>(AComponent) != nullptr; }
    void Localize(QObject* AComponent, const TqvLangSection& ASection, bool) override
    {
        auto* tree = static_cast<QTreeWidget*>(AComponent);
        const QSignalBlocker blocker(tree);
        const QList<QTreeWidgetItem*> nodes = AllNodes(tree);
        ApplyLines(ASection.Lines(tree->objectName()), static_cast<int>(nodes.size()),
                   [&](int AIndex, const QString& AText) { nodes[AIndex]->setText(0, AText); });
    }
    void Generate(QObject* AComponent, TqvLangSectionWriter& ASection) override
    {
        auto* tree = static_cast<QTreeWidget*>(AComponent);
        QStringList texts;
        for (QTreeWidgetItem* node : AllNodes(tree))
            texts << node->text(0);
        ASection.WriteLines(tree->objectName(), texts);
    }
    bool WalkChildren(QObject*) const override { return false; }
};

// ---------------------------------------------------------------------------
// Combo boxes

class TComboBoxRule : public IqvLocalizeRule {
public:
    bool Matches(QObject* AComponent) const override { return qobject_cast<QComboBox*>(AComponent) != nullptr; }
    void Localize(QObject* AComponent, const TqvLangSection& ASection, bool) override
    {
        auto* combo = static_cast<QComboBox*>(AComponent);
        const QSignalBlocker blocker(combo);
        const int index = combo->currentIndex();
        ApplyLines(ASection.Lines(combo->objectName()), combo->count(),
                   [&](int AIndex, const QString& AText) { combo->setItemText(AIndex, AText); });
        combo->setCurrentIndex(index);
    }
    void Generate(QObject* AComponent, TqvLangSectionWriter& ASection) override
    {
        auto* combo = static_cast<QComboBox*>(AComponent);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        ASection.WriteLines(combo->objectName(), items);
    }
    bool WalkChildren(QObject*) const override { return false; }
};

// ---------------------------------------------------------------------------
// Radio groups

QList<QRadioButton*> RadioButtonsOf(QGroupBox* ABox)
{
    QList<QRadioButton*> buttons;
    for (QObject* child : ABox->children()) {
        if (!child->isWidgetType())
            continue;
        auto* button = qobject_cast<QRadioButton*>(child);
        if (!button)
            return {};
        buttons << button;
    }
    return buttons;
}

class TRadioGroupRule : public IqvLocalizeRule {
public:
    bool Matches(QObject* AComponent) const override
    {
        auto* box = qobject_cast<QGroupBox*>(AComponent);
        return box && !RadioButtonsOf(box).isEmpty();
    }
    void Localize(QObject* AComponent, const TqvLangSection& ASection, bool) override
    {
        auto* box = static_cast<QGroupBox*>(AComponent);
        const QString caption = ASection.Value(box->objectName());
        if (!caption.isEmpty())
            box->setTitle(caption);
        const QList<QRadioButton*> buttons = RadioButtonsOf(box);
        ApplyLines(ASection.Lines(box->objectName() + ItemsSuffix), static_cast<int>(buttons.size()),
                   [&](int AIndex, const QString& AText) {
                       const QSignalBlocker blocker(buttons[AIndex]);
                       buttons[AIndex]->setText(AText);
                   });
    }
    void Generate(QObject* AComponent, TqvLangSectionWriter& ASection) override
    {
        auto* box = static_cast<QGroupBox*>(AComponent);
        ASection.WriteValue(box->objectName(), box->title());
        QStringList items;
        for (QRadioButton* button : RadioButtonsOf(box))
            items << button->text();
        ASection.WriteLines(box->objectName() + ItemsSuffix, items);
    }
    bool WalkChildren(QObject*) const override { return false; }
};

// ---------------------------------------------------------------------------
// Other controls

// The tab widget or tool box that shows APage as one of its pages, and its index.
template <class TContainer> TContainer* PageContainer(QWidget* APage, int& AIndex)
{
    for (QWidget* parent = APage->parentWidget(); parent; parent = parent->parentWidget())
        if (auto* container = qobject_cast<TContainer*>(parent)) {
            AIndex = container->indexOf(APage);
            return AIndex >= 0 ? container : nullptr;
        }
    return nullptr;
}

bool HoldsUserData(const QObject* AComponent)
{
    const QString className = QString::fromLatin1(AComponent->metaObject()->className());
    for (const char* word : {"Edit", "Memo", "Combo"})
        if (className.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

// The caption of a control; false when it has none.
bool ControlText(QWidget* AWidget, QString& AText)
{
    int index = -1;
    if (auto* tabs = PageContainer<QTabWidget>(AWidget, index)) {
        AText = tabs->tabText(index);
        return true;
    }
    if (auto* toolBox = PageContainer<QToolBox>(AWidget, index)) {
        AText = toolBox->itemText(index);
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(AWidget))
        AText = button->text();
    else if (auto* label = qobject_cast<QLabel*>(AWidget))
        AText = label->text();
    else if (auto* box = qobject_cast<QGroupBox*>(AWidget))
        AText = box->title();
    else if (auto* menu = qobject_cast<QMenu*>(AWidget))
        AText = menu->title();
    else if (auto* dock = qobject_cast<QDockWidget*>(AWidget))
        AText = dock->windowTitle();
    else
        return false;
    return true;
}

void SetControlText(QWidget* AWidget, const QString& AText)
{
    int index = -1;
    if (auto* tabs = PageContainer<QTabWidget>(AWidget, index))
        tabs->setTabText(index, AText);
    else if (auto* toolBox = PageContainer<QToolBox>(AWidget, index))
        toolBox->setItemText(index, AText);
    else if (auto* button = qobject_cast<QAbstractButton*>(AWidget))
        button->setText(AText);
    else if (auto* label = qobject_cast<QLabel*>(AWidget))
        label->setText(AText);
    else if (auto* box = qobject_cast<QGroupBox*>(AWidget))
        box->setTitle(AText);
    else if (auto* menu = qobject_cast<QMenu*>(AWidget))
        menu->setTitle(AText);
    else if (auto* dock = qobject_cast<QDockWidget*>(AWidget))
        dock->setWindowTitle(AText);
}

QString ControlHint(QWidget* AWidget)
{
    int index = -1;
    if (auto* tabs = PageContainer<QTabWidget>(AWidget, index))
        return tabs->tabToolTip(index);
    return AWidget->toolTip();
}

void SetControlHint(QWidget* AWidget, const QString& AHint)
{
    int index = -1;
    if (auto* tabs = PageContainer<QTabWidget>(AWidget, index))
        tabs->setTabToolTip(index, AHint);
    else
        AWidget->setToolTip(AHint);
}

class TControlRule : public IqvLocalizeRule {
public:
    bool Matches(QObject* AComponent) const override
    {
        if (!AComponent->isWidgetType())
            return false;
        // A button with an action shows the action's texts and is not translated itself.
        auto* toolButton = qobject_cast<QToolButton*>(AComponent);
        return !(toolButton && toolButton->defaultAction());
    }
    void Localize(QObject* AComponent, const TqvLangSection& ASection, bool) override
    {
        auto* widget = static_cast<QWidget*>(AComponent);
        const QString name = widget->objectName();
        QString text;
        if (!HoldsUserData(widget) && ControlText(widget, text) && !text.isEmpty()) {
            const QString caption = ASection.Value(name);
            if (!caption.isEmpty())
                SetControlText(widget, caption);
        }
        if (!ControlHint(widget).isEmpty()) {
            const QString hint = ASection.Value(name + HintSuffix);
            if (!hint.isEmpty())
                SetControlHint(widget, hint);
        }
    }
    void Generate(QObject* AComponent, TqvLangSectionWriter& ASection) override
    {
        auto* widget = static_cast<QWidget*>(AComponent);
        const QString name = widget->objectName();
        QString text;
        if (!HoldsUserData(widget) && ControlText(widget, text) && text.compare(name, Qt::CaseInsensitive) != 0)
            ASection.WriteValue(name, text);
        ASection.WriteValue(name + HintSuffix, ControlHint(widget));
    }
};

} // namespace

void MarkAsLanguageListView(QAbstractItemView* AView)
{
    AView->setProperty(LanguageListViewProperty, true);
}

void RegisterLanguageWidgetRules()
{
    TqvMultiLang::RegisterLocalizeRule(TqvComponentKind::Action, std::make_shared<TActionRule>());
    TqvMultiLang::RegisterLocalizeRule(TqvComponentKind::ListView, std::make_shared<TListViewRule>());
    TqvMultiLang::RegisterLocalizeRule(TqvComponentKind::TreeView, std::make_shared<TTreeViewRule>());
    TqvMultiLang::RegisterLocalizeRule(TqvComponentKind::ComboBox, std::make_shared<TComboBoxRule>());
    TqvMultiLang::RegisterLocalizeRule(TqvComponentKind::RadioGroup, std::make_shared<TRadioGroupRule>());
    TqvMultiLang::RegisterLocalizeRule(TqvComponentKind::Control, std::make_shared<TControlRule>());
    TqvMultiLang::SetSystemMenuFontProvider([] { return QApplication::font("QMenu"); });
}
