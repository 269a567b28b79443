#pragma once

// How the language engine translates Qt widgets. Registers with the engine, in
// the order of the engine's component kinds:
// - Action: QAction (also the items of menus and tool bars): text; hint = toolTip
//   (translated only when the action has a tool tip of its own).
// - ListView: QListWidget, QTableWidget and a QTreeWidget without root
//   decoration: Name (list) = column captions, Name.Items (list) = the rows, each
//   its caption and then its existing sub-items (further columns). Also a view
//   over a model marked by MarkAsLanguageListView: Name (list) = the captions of
//   the model's horizontal header; its rows hold data and stay.
// - TreeView: a QTreeWidget with root decoration: Name (list) = the texts of all
//   nodes, depth first.
// - ComboBox: QComboBox: Name (list) = item texts; the chosen item stays.
// - RadioGroup: a QGroupBox that holds only radio buttons: Name = title,
//   Name.Items (list) = the buttons' texts; the checked button stays.
// - Control: any other widget: Name = its text (button and label text, group
//   box, menu and dock title, the tab of a tab-widget or tool-box page), only when
//   the text is not empty and the class name holds none of "Edit", "Memo",
//   "Combo" (those hold user data); Name.Hint = toolTip when it has one. A tool
//   button with a default action takes its texts from the action.
// Signals of lists, combo boxes and radio buttons are blocked while their texts
// change. Containers are walked: their children belong to the enclosing form.
// Also makes the application's menu font the engine's system font.
void RegisterLanguageWidgetRules();

class QAbstractItemView;
// The view is translated as a list view (above); its model takes the captions
// through setHeaderData.
void MarkAsLanguageListView(QAbstractItemView* AView);
