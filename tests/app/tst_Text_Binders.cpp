// The text table's binders on real Qt widgets: each control kind takes its
// own property, an unsupported control is reported, and the table's apply
// run renames a window's controls.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

#include "Funkce_Jazyku.h"
#include "Qt_Text_Binder.h"
#include "Recording_Sink.h"
#include "Vcl_Controls.h"

namespace {

TText_Control C(const char* name, int tab = -1) {
  return TText_Control{QStringLiteral("TForm_Test"), QLatin1String(name), tab, TControl_Kind::Caption, {}};
}

}  // namespace

class tst_Text_Binders : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup() { w_.reset(); }
  void kinds_by_widget();
  void texts_go_to_the_property_of_the_kind();
  void texts_stay_plain();
  void combo_items();
  void define_and_apply_through_the_table();
  void unsupported_control_is_reported();

 private:
  std::unique_ptr<QWidget> w_;
};

// Qt Test calls this before every slot, so each test starts from a fresh window whose children
// carry the object names the text table looks controls up by; they all belong to w_, and cleanup
// frees them with it.
void tst_Text_Binders::init() {
  w_ = std::make_unique<QWidget>();
  w_->setWindowTitle(QStringLiteral("Designed window"));
  auto add = [this](QObject* o, const char* name) { o->setObjectName(QLatin1String(name)); };
  add(new QLabel(QStringLiteral("label"), w_.get()), "Label1");
  // The panel's third argument is its caption "panel", which is the text the binder reads back for
  // Panel1.
  add(new TPanel(QStringLiteral("Panel1"), w_.get(), QStringLiteral("panel")), "Panel1");
  add(new QGroupBox(QStringLiteral("group"), w_.get()), "GroupBox1");
  add(new QCheckBox(QStringLiteral("check"), w_.get()), "CheckBox1");
  add(new QRadioButton(QStringLiteral("radio"), w_.get()), "RadioButton1");
  add(new QPushButton(QStringLiteral("button"), w_.get()), "BitBtn1");
  auto* tb = new QToolButton(w_.get());
  tb->setText(QStringLiteral("T"));
  // The binder reads a tool button's hint, not its caption, so "hint" is the designed text
  // expected for ToolButton1 while "T" stays on the button.
  Set_Hint(tb, QStringLiteral("hint"));
  add(tb, "ToolButton1");
  // The tab set gets tabs 0 and 1 only, so an entry asking for tab 2 comes out Missing.
  auto* tabs = new TIceTabSet(QStringLiteral("IceTabSet1"), w_.get());
  tabs->addTab(QStringLiteral("first"));
  tabs->addTab(QStringLiteral("second"));
  add(new TTabSheet(QStringLiteral("TabSheet1"), QStringLiteral("sheet"), w_.get()), "TabSheet1");
  auto* combo = new QComboBox(w_.get());
  combo->addItems({QStringLiteral("Single"), QStringLiteral("Continual")});
  // The second item is current; combo_items and the table test check that this selection survives
  // new item texts.
  combo->setCurrentIndex(1);
  add(combo, "ComboBox1");
  auto* menu = new QMenu(w_.get());
  // The menu item is a QAction, a QObject rather than a widget, and is still found by its object
  // name.
  add(menu->addAction(QStringLiteral("item")), "MenuItem1");
  // A slider has no text to bind; it stands for a control kind the binder does not support.
  add(new QSlider(w_.get()), "TrackBar1");
}

void tst_Text_Binders::kinds_by_widget() {
  TQt_Text_Binder b(w_.get());
  // The kind each entry resolves to comes from the widget found under that name, not from the
  // Caption kind that C puts into every entry.
  const struct {
    TText_Control c;
    TControl_Kind kind;
  } cases[] = {
      {C("Label1"), TControl_Kind::Caption},          {C("Panel1"), TControl_Kind::Caption},
      {C("GroupBox1"), TControl_Kind::Caption},       {C("CheckBox1"), TControl_Kind::Caption},
      {C("RadioButton1"), TControl_Kind::Caption},    {C("BitBtn1"), TControl_Kind::Button},
      {C("ToolButton1"), TControl_Kind::Tool_Button}, {C("IceTabSet1", 1), TControl_Kind::Tab},
      {C("IceTabSet1", 2), TControl_Kind::Missing},   {C("TabSheet1"), TControl_Kind::Tab_Sheet},
      {C("ComboBox1"), TControl_Kind::Combo_Box},     {C("MenuItem1"), TControl_Kind::Menu_Item},
      {C("TrackBar1"), TControl_Kind::Unsupported},   {C("Nothing"), TControl_Kind::Missing},
      {C(""), TControl_Kind::Window},
  };
  // The control's name is the failure message, so a wrong row is named; the empty name is the one
  // that prints nothing.
  for (const auto& c : cases) QVERIFY2(b.Kind(c.c) == c.kind, qPrintable(c.c.name));
  QCOMPARE(b.Class_Name(C("TrackBar1")), QStringLiteral("QSlider"));
}

void tst_Text_Binders::texts_go_to_the_property_of_the_kind() {
  TQt_Text_Binder b(w_.get());
  const char* names[] = {"Label1", "Panel1", "GroupBox1", "CheckBox1", "RadioButton1", "BitBtn1",
                         "ToolButton1", "TabSheet1", "MenuItem1", ""};
  const char* designed[] = {"label", "panel", "group", "check", "radio", "button", "hint", "sheet", "item",
                            "Designed window"};
  // Each control is read for its designed text, written, and read back; the empty name addresses
  // the window itself, so its title becomes "new ".
  for (int i = 0; i < 10; ++i) {
    QCOMPARE(b.Text(C(names[i])), QLatin1String(designed[i]));
    b.Set_Text(C(names[i]), QStringLiteral("new ") + QLatin1String(names[i]));
    QCOMPARE(b.Text(C(names[i])), QStringLiteral("new ") + QLatin1String(names[i]));
  }
  QCOMPARE(w_->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("new Label1"));
  QCOMPARE(w_->findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->title(), QStringLiteral("new GroupBox1"));
  QCOMPARE(w_->findChild<TPanel*>(QStringLiteral("Panel1"))->Caption(), QStringLiteral("new Panel1"));
  QCOMPARE(w_->findChild<QAction*>(QStringLiteral("MenuItem1"))->text(), QStringLiteral("new MenuItem1"));
  QCOMPARE(w_->windowTitle(), QStringLiteral("new "));
  // A tool button takes the text as its hint; its caption stays.
  auto* tb = w_->findChild<QToolButton*>(QStringLiteral("ToolButton1"));
  QCOMPARE(tb->text(), QStringLiteral("T"));
  QCOMPARE(Hint(tb), QStringLiteral("new ToolButton1"));
  // Tabs by index.
  b.Set_Text(C("IceTabSet1", 1), QStringLiteral("zweite"));
  // The tab set is found as a QTabBar, and the tab index in the entry picks which tab's text
  // changes; tab 0 keeps "first".
  QCOMPARE(w_->findChild<QTabBar*>(QStringLiteral("IceTabSet1"))->tabText(1), QStringLiteral("zweite"));
  QCOMPARE(b.Text(C("IceTabSet1", 0)), QStringLiteral("first"));
}

void tst_Text_Binders::texts_stay_plain() {
  TQt_Text_Binder b(w_.get());
  // Both tags and an ampersand, so any rich-text reading of the value would change what is shown.
  const QString markup = QStringLiteral("<b>x</b> & <i>y</i>");
  b.Set_Text(C("Label1"), markup);
  auto* l = w_->findChild<QLabel*>(QStringLiteral("Label1"));
  // The label is switched to plain text, so the tags show as typed.
  QCOMPARE(l->textFormat(), Qt::PlainText);
  b.Set_Text(C("ToolButton1"), markup);
  // The hint keeps the raw string, and only the tool tip built from it is escaped.
  QCOMPARE(b.Text(C("ToolButton1")), markup);
  // The tool tip shows the text escaped.
  QVERIFY(w_->findChild<QToolButton*>(QStringLiteral("ToolButton1"))->toolTip().contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")));
}

void tst_Text_Binders::combo_items() {
  TQt_Text_Binder b(w_.get());
  QCOMPARE(b.Items(C("ComboBox1")), (QStringList{"Single", "Continual"}));
  QCOMPARE(b.Item_Index(C("ComboBox1")), 1);
  b.Set_Items(C("ComboBox1"), {QStringLiteral("Einzeln"), QStringLiteral("Dauernd")});
  b.Set_Item_Index(C("ComboBox1"), 1);
  QCOMPARE(b.Items(C("ComboBox1")), (QStringList{"Einzeln", "Dauernd"}));
  QCOMPARE(w_->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->currentText(), QStringLiteral("Dauernd"));
}

void tst_Text_Binders::define_and_apply_through_the_table() {
  // The registration ties this window to the form class name while reg lives; the local table
  // takes the binder the global table holds for that name and is then emptied, so the definitions
  // below start from nothing.
  TText_Binder_Registration reg(QStringLiteral("TForm_Test"), w_.get());
  TLanguage_Text_Table t;
  t.Set_Text_Binder(QStringLiteral("TForm_Test"), Language_Text_Table().Text_Binder(QStringLiteral("TForm_Test")));
  t.Clear_Text_Table();
  Recording_Sink sink;
  // Entries of our own, as the definition list would make them.
  TText_Control combo = C("ComboBox1");
  combo.kind = TControl_Kind::Combo_Box;
  TText_Control tool = C("ToolButton1");
  tool.kind = TControl_Kind::Tool_Button;
  // In define mode the table stores each control's current texts: the combo box's items joined by
  // "\=", and the tool button's hint.
  t.Def_Component_Text(9, 300, combo);
  t.Def_Component_Text(9, 299, tool);
  QCOMPARE(t.Lang_Text(9, 300), QStringLiteral("Single\\=Continual"));
  QCOMPARE(t.Lang_Text(9, 299), QStringLiteral("hint"));
  // Apply mode writes the entries into the controls (the combo-box rule for
  // missing pieces, the selection kept).
  t.Set_Text(9, 300, QStringLiteral("Einzeln"));
  t.Set_Text(9, 299, QStringLiteral("Tipp"));
  t.Apply_Texts();  // leaves the table in apply mode
  // The same definition calls now write the table's texts into the controls instead of reading
  // them.
  t.Def_Component_Text(9, 300, combo);
  t.Def_Component_Text(9, 299, tool);
  auto* cb = w_->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
  QCOMPARE(cb->itemText(0), QStringLiteral("Einzeln"));
  // The missing second piece keeps the old text behind a "? - " prefix.
  QCOMPARE(cb->itemText(1), QStringLiteral("? - Continual"));
  QCOMPARE(cb->currentIndex(), 1);
  QCOMPARE(Hint(w_->findChild<QToolButton*>(QStringLiteral("ToolButton1"))), QStringLiteral("Tipp"));
  QVERIFY(sink.boxes.empty());
}

void tst_Text_Binders::unsupported_control_is_reported() {
  // This table is not cleared before the definition, unlike the one above.
  TText_Binder_Registration reg(QStringLiteral("TForm_Test"), w_.get());
  Recording_Sink sink;
  TLanguage_Text_Table t;
  t.Set_Text_Binder(QStringLiteral("TForm_Test"), Language_Text_Table().Text_Binder(QStringLiteral("TForm_Test")));
  // A slider is Unsupported, so defining it raises exactly one message box and marks the table
  // with a definition error.
  t.Def_Component_Text(9, 298, C("TrackBar1"));
  QCOMPARE(sink.boxes.size(), size_t(1));
  // The message starts with the table's fixed text and ends with the widget's class name.
  QVERIFY(sink.boxes[0].message.startsWith(QStringLiteral("Neznámý typ komponenty pro definici textu jazyku.")));
  QVERIFY(sink.boxes[0].message.endsWith(QStringLiteral("QSlider")));
  QVERIFY(t.Definition_Error());
}

QTEST_MAIN(tst_Text_Binders)
#include "tst_Text_Binders.moc"
