// The main window on a small screen (1366x768) and at its designed size:
// the monitor blocks show whole numbers and captions, every column caption
// of every grid and list is shown whole, every button can be
// told by its icon or text and has a hint, the cursor readouts need no
// horizontal scrolling and the cursors' captions stay on the chart.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include "Fit_Label.h"
#include "Funkce_Grafiky.h"
#include "Fixni_Monitor.h"
#include "KRV_Program.h"
#include "Konverzni_Funkce.h"
#include "Monitor_Page.h"
#include "Osc_Chart.h"
#include "Osc_Cross_View.h"
#include "Osc_Grid.h"
#include "Osc_Page.h"
#include "Parameter_Page.h"
#include "StringGrid_Prvky.h"
#include "TForm1.h"
#include "Ui_Test_Support.h"
#include "Vcl_Controls.h"

namespace {

struct TStarted {
  TStarted() {
    folder.Write(QStringLiteral("Language/English.lang"), "");
    p = std::make_unique<TProgram>();
    p->Form1->show();
    status = p->Form_Show({});
  }
  TForm1& F() { return *p->Form1; }
  void Show_Page(int page) {
    for (int i = 0; i < F().IceTabSet_Hl->count(); ++i) F().IceTabSet_Hl->Set_Modified(i, false);
    F().IceTabSet_Hl->setCurrentIndex(page);
    QApplication::processEvents();
  }
  void Resize(const QSize& size) {
    F().resize(size);
    QApplication::processEvents();
    F().Layout_Main_Grids();
    QApplication::processEvents();
  }
  TProgram_Folder folder;
  TBox_Recorder boxes;
  TDefault_Runner runner{boxes};
  std::unique_ptr<TProgram> p;
  int status = -1;
};

const QSize Small_Screen(1366, 768);
const QSize Designed_Size(1264, 937);

QString Size_Name(const QSize& s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

// The text fits the label's contents rectangle, and the label shows it whole.
bool Shown_Whole(const QLabel* l) {
  return l->fontMetrics().horizontalAdvance(l->text()) <= l->contentsRect().width() &&
         (!qobject_cast<const TFit_Label*>(l) || !static_cast<const TFit_Label*>(l)->Elided());
}

QString Accessible_Name(QWidget* w) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(QAccessible::Name) : QString();
}

}  // namespace

class tst_Screen_Fit : public QObject {
  Q_OBJECT

 private slots:
  void monitor_blocks_show_whole_numbers_data();
  void monitor_blocks_show_whole_numbers();
  void a_value_too_wide_is_marked_and_kept_whole_in_its_hint();
  void every_header_caption_is_shown_whole_data();
  void every_header_caption_is_shown_whole();
  void every_button_has_an_icon_or_text_and_a_hint();
  void cursor_readouts_fit_and_captions_stay_on_the_chart();
};

void tst_Screen_Fit::monitor_blocks_show_whole_numbers_data() {
  QTest::addColumn<QSize>("size");
  QTest::newRow("1366x768") << Small_Screen;
  QTest::newRow("designed") << Designed_Size;
}

// A 14-digit position, and the widest texts each display can get: every
// value and caption of both blocks whole.
void tst_Screen_Fit::monitor_blocks_show_whole_numbers() {
  QFETCH(QSize, size);
  TStarted s;
  QCOMPARE(s.status, int(Exit_Running));
  s.Show_Page(1);
  s.Resize(size);
  TForm1& f = s.F();
  QVERIFY(f.Parameter_Page->Panel_Pravy->isVisible());
  const int64_t position = 28897438654000;
  T_Pole_Fix_Param& fix = Fix_Param_Table();
  fix.Store_Fix_Param_Info(Fix_Index::Position_Angle, 0, int32_t(uint32_t(uint64_t(position))));
  fix.Store_Fix_Param_Info(Fix_Index::Position_Revolutions, 0, int32_t(position >> 32));
  f.Parameter_Page->Monitor_Page->Show_Fix_Monitor_Status();
  QApplication::processEvents();
  TFix_Monitor_Block* b = f.Parameter_Page->Monitor_Page->Block(0);
  QCOMPARE(b->Label_Fix_Monitor_Poloha->text(), QStringLiteral("28 897 438 654 000"));
  QVERIFY2(Shown_Whole(b->Label_Fix_Monitor_Poloha), qPrintable(QString::number(b->Label_Fix_Monitor_Poloha->width())));
  Save_Screenshot(f.Parameter_Page->Panel_Pravy, QStringLiteral("monitor_blocks_14_digit_position_") + Size_Name(size));

  // The widest text of every display, and every caption, in both blocks.
  const T_Fix_Monitor_Widest widest = Fix_Monitor_Widest_Texts();
  for (int axis = 0; axis < 2; ++axis) {
    TFix_Monitor_Block* block = f.Parameter_Page->Monitor_Page->Block(axis);
    const std::pair<QLabel*, const QStringList*> values[] = {
        {block->Label_Monitor_Mode, &widest.Mode},
        {block->Label_Fix_Monitor_Poloha, &widest.Position},
        {block->Label_Fix_Minitor_Poloha_Otacky, &widest.Revolutions},
        {block->Label_Fix_Minitor_Poloha_Uhel, &widest.Angle},
        {block->Label_Fix_Monitor_Rychlost, &widest.Speed},
        {block->Label_Fix_Monitor_Proud, &widest.Current},
        {block->Label_Fix_Monitor_AI1, &widest.Analog_Input}};
    QVERIFY(widest.Position.contains(QStringLiteral("-9 223 372 036 854 775 808")));
    for (const auto& [label, texts] : values)
      for (const QString& t : *texts) {
        // Only the integer types' extremes must fit; a float's largest
        // value has 39 digits and is marked instead.
        if (t.size() > 26) continue;
        label->setText(t);
        QApplication::processEvents();
        QVERIFY2(Shown_Whole(label), qPrintable(label->objectName() + QStringLiteral(": ") + t));
      }
    for (QLabel* caption : block->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^Label_Popis_")))) {
      QVERIFY2(!caption->text().isEmpty(), qPrintable(caption->objectName()));
      QVERIFY2(Shown_Whole(caption), qPrintable(caption->objectName() + QStringLiteral(": ") + caption->text()));
    }
  }
  QVERIFY(s.boxes.boxes.empty());
}

// Where the room is too small after all, the value is elided with a
// visible mark and stays whole in its hint and its accessible name.
void tst_Screen_Fit::a_value_too_wide_is_marked_and_kept_whole_in_its_hint() {
  QWidget host;
  auto* l = new TFit_Label(&host);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  const QString value = QStringLiteral("-9 223 372 036 854 775 808");
  l->Set_Widest_Texts({value});
  QVERIFY(l->sizeHint().width() >= l->fontMetrics().horizontalAdvance(value));
  l->setText(value);
  l->setGeometry(0, 0, l->fontMetrics().horizontalAdvance(value) / 2, 20);
  host.show();
  QApplication::processEvents();
  l->grab();
  QVERIFY(l->Elided());
  QVERIFY(l->Shown_Text().contains(QChar(0x2026)));
  QCOMPARE(Hint(l), value);
  QCOMPARE(Accessible_Name(l), value);
  // Room again: shown whole, the hint gone.
  l->resize(l->sizeHint().width(), 20);
  l->grab();
  QVERIFY(!l->Elided());
  QCOMPARE(l->Shown_Text(), value);
  QVERIFY(Hint(l).isEmpty());
}

void tst_Screen_Fit::every_header_caption_is_shown_whole_data() {
  QTest::addColumn<QSize>("size");
  QTest::newRow("1366x768") << Small_Screen;
  QTest::newRow("1920x1080") << QSize(1920, 1080);
}

// Every caption of every painted grid and list header of the program's
// windows fits its column in the font in use (the header's bold font, the
// painter's margins): none is cut, so no two columns read alike.
void tst_Screen_Fit::every_header_caption_is_shown_whole() {
  QFETCH(QSize, size);
  TStarted s;
  QCOMPARE(s.status, int(Exit_Running));
  s.Resize(size);
  QStringList cut;
  QSet<QString> grids;
  int captions = 0;
  for (QWidget* w : QApplication::allWidgets()) {
    auto* header = qobject_cast<QHeaderView*>(w);
    if (!header || header->isHidden() || !header->model() || header->orientation() != Qt::Horizontal) continue;
    const bool grid = qobject_cast<TStringGrid_Header*>(header);
    const bool list = qobject_cast<TList_View_Header*>(header);
    if (!grid && !list) continue;
    const QString owner = header->parentWidget()->objectName();
    grids.insert(owner);
    QFont bold = header->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    QStringList shown;
    for (int i = 0; i < header->count(); ++i) {
      const QString caption = header->model()->headerData(i, Qt::Horizontal).toString();
      if (header->isSectionHidden(i) || caption.isEmpty()) continue;
      // The grid's header cell leaves its grid line; the list's its border
      // of one pixel on each side.
      const QRect section(0, 0, header->sectionSize(i), header->height());
      const QRect cell = grid ? Grid_Cell_Rect(section) : section.adjusted(1, 1, -1, -1);
      const QString text = fm.elidedText(caption, Qt::ElideRight, Cell_Text_Rect(cell, bold).width());
      ++captions;
      shown << text;
      if (text != caption) cut << owner + QStringLiteral(": \"") + caption + QStringLiteral("\" reads \"") + text + QLatin1Char('"');
    }
  }
  QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
  for (const char* name : {"ListView_Adaptery", "ListView_Zarizeni_na_Sbernici", "StringGrid_Param_Hl",
                           "StringGrid_Monitor_A1", "StringGrid_Osc_Channels", "StringGrid_Osc_Trigger",
                           "StringGrid_Osc_Cross", "ListView_Parametry"})
    QVERIFY2(grids.contains(QLatin1String(name)), name);
  QVERIFY2(captions > 40, qPrintable(QString::number(captions)));

  // The bus list, the trigger list and the cursor readouts.
  TForm1& f = s.F();
  s.Show_Page(0);
  Save_Screenshot(f.findChild<QWidget*>(QStringLiteral("ListView_Zarizeni_na_Sbernici")),
                  QStringLiteral("bus_list_captions_") + Size_Name(size));
  s.Show_Page(2);
  auto* tabs = f.Panel_Podklad_Osc->findChild<TIceTabSet*>(QStringLiteral("IceTabSet_Osc_Nastaveni"));
  for (int tab : {2, 4}) {
    tabs->setCurrentIndex(tab);
    QApplication::processEvents();
    Save_Screenshot(&f, QStringLiteral("oscilloscope_captions_tab%1_").arg(tab) + Size_Name(size));
  }
}

// Tool buttons and zoom buttons: an icon (drawn, not an empty one) or a
// visible text, and a hint; a tool button keeps its text as its name.
void tst_Screen_Fit::every_button_has_an_icon_or_text_and_a_hint() {
  TStarted s;
  TForm1& f = s.F();
  s.Resize(Small_Screen);
  int icons = 0;
  for (QAbstractButton* b : f.findChildren<QAbstractButton*>()) {
    // The main window's own buttons; not Qt's tab-strip arrows and table
    // corners.
    if (b->window() != &f || qobject_cast<QTabBar*>(b->parentWidget()) || b->objectName().isEmpty()) continue;
    auto* tool = qobject_cast<QToolButton*>(b);
    const QString name = b->objectName() + QStringLiteral(" '") + b->text() + QLatin1Char('\'');
    const bool text_shown = !b->text().trimmed().isEmpty() && (!tool || tool->toolButtonStyle() != Qt::ToolButtonIconOnly);
    if (text_shown) continue;  // its words say what it does
    const bool arrow = tool && tool->arrowType() != Qt::NoArrow;
    QVERIFY2(!b->icon().isNull() || arrow, qPrintable(name));
    if (!b->icon().isNull()) {
      QVERIFY2(!b->icon().pixmap(16).isNull(), qPrintable(name));
      ++icons;
    }
    QVERIFY2(!Hint(b).isEmpty() && !b->toolTip().isEmpty(), qPrintable(name));
    QVERIFY2(!Accessible_Name(b).isEmpty(), qPrintable(name));
    if (tool && !b->text().isEmpty()) QCOMPARE(Accessible_Name(b), b->text());
  }
  QVERIFY(icons >= 11 + 2 * 5 + 2 * 5 + 3);
  for (const char* name : {"BitBtn_Osc_Back_Zoom", "BitBtn_Osc_Redo_Zoom", "BitBtn_Osc_Reset_Zoom"}) {
    auto* b = f.findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(b && !b->icon().isNull() && !Hint(b).isEmpty(), name);
    QCOMPARE(Accessible_Name(b), Hint(b));
  }
  QWidget* bar = f.ToolButton_Refresh_Param->parentWidget();
  Save_Screenshot(bar, QStringLiteral("tool_bar_1366x768"));
}

// The cursor grid at 1366x768: every column in view; a cursor dragged to
// the top right corner of the canvas keeps its caption on the canvas.
void tst_Screen_Fit::cursor_readouts_fit_and_captions_stay_on_the_chart() {
  TStarted s;
  TForm1& f = s.F();
  s.Show_Page(2);
  s.Resize(Small_Screen);
  auto* tabs = f.Panel_Podklad_Osc->findChild<TIceTabSet*>(QStringLiteral("IceTabSet_Osc_Nastaveni"));
  tabs->setCurrentIndex(4);
  QApplication::processEvents();
  auto* grid = f.findChild<TOsc_Grid*>(QStringLiteral("StringGrid_Osc_Cross"));
  QVERIFY(grid && grid->isVisible());
  int columns = 0;
  for (int c = 0; c < grid->model()->columnCount(); ++c) columns += grid->columnWidth(c);
  QVERIFY2(columns <= grid->viewport()->width(),
           qPrintable(QStringLiteral("%1 > %2").arg(columns).arg(grid->viewport()->width())));
  QVERIFY(!grid->horizontalScrollBar()->isVisible());
  // Both rows in view too.
  QVERIFY(grid->visualRect(grid->model()->index(1, 7)).bottom() < grid->viewport()->height());

  TOsc_Cross_View* view = s.p->Osc_Cross;
  T_Osc_Cross& cross = view->Cross();
  QWidget* canvas = s.p->Osc_Page->Chart()->Canvas();
  const QRect inside = canvas->rect();
  for (int k = 1; k <= 2; ++k) {
    cross.Show(k);
    view->Refresh();
    QVERIFY(cross.Cursor(k).Visible);
  }
  // Cursor 1 at the top right corner, cursor 2 at the top left.
  view->Drag_To(1, QPoint(inside.right() - 1, 1));
  view->Drag_To(2, QPoint(1, 1));
  QApplication::processEvents();
  for (int k = 1; k <= 2; ++k) {
    QVERIFY(!cross.Cursor(k).Caption.isEmpty());
    const QRect box = view->Overlay()->Caption_Rect(k);
    QVERIFY2(!box.isNull() && inside.contains(box),
             qPrintable(QStringLiteral("cursor %1: %2,%3 %4x%5 in %6x%7")
                            .arg(k).arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())
                            .arg(inside.width()).arg(inside.height())));
  }
  Save_Screenshot(&f, QStringLiteral("cursor_readouts_1366x768"));
}

QTEST_MAIN(tst_Screen_Fit)
#include "tst_Screen_Fit.moc"
