// A page moved into a window of its own and back, on real widgets: the move
// out with its title, marked tab and the first page shown instead, one panel
// after a second move, the way back by the button, by closing and by
// destroying the window, with and without a layout on the sheet, and the
// bounds the window records.
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "Detachable_Page.h"
#include "Message_Box_Recorder.h"
#include "Vcl_Controls.h"

// Qt's offscreen platform does not delete its screen at exit; a global
// reference to it keeps LeakSanitizer from reporting Qt's block as a leak.
QScreen* Offscreen_Screen_Kept = nullptr;

namespace {

constexpr int Sheet_Tab = 2;

// A window that forwards its events as the program's external windows do.
class TWindow : public QWidget {
 public:
  explicit TWindow(TDetachable_Page::TParts parts) : QWidget(nullptr, Qt::Window), page(this, Position, std::move(parts)) {}
  T_Form_Position Position;
  TDetachable_Page page;

 protected:
  void closeEvent(QCloseEvent* e) override {
    page.Closed();
    e->accept();
  }
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    page.Bounds_Changed();
  }
  void moveEvent(QMoveEvent* e) override {
    QWidget::moveEvent(e);
    page.Bounds_Changed();
  }
};

// The main window's parts: a tab strip over a page control of four sheets
// (the strip chooses the page), the button, and the panel on sheet 2.
struct TMain {
  QWidget frame;
  TIceTabSet* tabs = new TIceTabSet(QStringLiteral("Tabs"), &frame);
  TPageControlEx* pages = new TPageControlEx(QStringLiteral("Pages"), &frame);
  QToolButton* button = new QToolButton(&frame);
  QWidget* sheet = nullptr;
  TPanel* panel = nullptr;

  explicit TMain(bool sheet_layout) {
    for (int i = 0; i < 4; ++i) {
      tabs->addTab(QString::number(i));
      pages->addWidget(new QWidget(pages));
    }
    QObject::connect(tabs, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);
    sheet = pages->widget(Sheet_Tab);
    if (sheet_layout) new QVBoxLayout(sheet);
    panel = new TPanel(QStringLiteral("Panel_Page"), sheet, QStringLiteral("The page"));
    if (sheet->layout()) sheet->layout()->addWidget(panel);
    new QLabel(QStringLiteral("A control with its state"), panel);
    button->setCheckable(true);
    tabs->setCurrentIndex(Sheet_Tab);
  }
  TDetachable_Page::TParts Parts() {
    return {panel, sheet, button, tabs, Sheet_Tab, pages, [] { return QStringLiteral("External page"); }};
  }
  void Press(TWindow& w, bool down) {
    button->setChecked(down);
    w.page.Switch();
  }
  // At home: on its sheet (in the sheet's layout when it has one), the
  // button up and the tab no longer marked.
  void Check_Home() {
    QCOMPARE(panel->parentWidget(), sheet);
    QVERIFY(!sheet->layout() || sheet->layout()->indexOf(panel) >= 0);
    QVERIFY(!button->isChecked());
    QVERIFY(!tabs->Modified(Sheet_Tab));
  }
};

}  // namespace

class Tst_Detachable_Page : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { Offscreen_Screen_Kept = QGuiApplication::primaryScreen(); }
  void moves_out_and_back_data();
  void moves_out_and_back();
  void destroying_the_window_gives_the_panel_back();
  void records_its_bounds();
};

void Tst_Detachable_Page::moves_out_and_back_data() {
  QTest::addColumn<bool>("sheet_layout");
  QTest::newRow("sheet with a layout") << true;
  QTest::newRow("sheet without a layout") << false;
}

void Tst_Detachable_Page::moves_out_and_back() {
  QFETCH(bool, sheet_layout);
  TMain m(sheet_layout);
  TWindow w(m.Parts());
  QVERIFY(!w.page.Holds_Page());

  m.Press(w, true);
  QVERIFY(w.page.Holds_Page());
  QVERIFY(w.isVisible());
  QCOMPARE(w.windowTitle(), QStringLiteral("External page"));
  QVERIFY(m.tabs->Modified(Sheet_Tab));
  QCOMPARE(m.tabs->currentIndex(), 1);  // the first page instead of the empty sheet
  QVERIFY(!sheet_layout || m.sheet->layout()->indexOf(m.panel) < 0);
  QVERIFY(w.findChild<QLabel*>());
  if (sheet_layout) Save_Screenshot(&w, QStringLiteral("detachable_page"));
  // A second move out keeps the one panel.
  m.Press(w, true);
  QCOMPARE(w.findChildren<TPanel*>(QStringLiteral("Panel_Page"), Qt::FindDirectChildrenOnly).size(), 1);

  // Releasing the button closes the window and puts the panel back.
  m.Press(w, false);
  QVERIFY(!w.isVisible());
  m.Check_Home();
  QVERIFY(m.panel->findChild<QLabel*>());

  // Closing the window does the same and releases the button; a page that
  // is not shown stays where the strip is.
  m.tabs->setCurrentIndex(0);
  m.Press(w, true);
  QCOMPARE(m.tabs->currentIndex(), 0);
  QVERIFY(w.page.Holds_Page());
  w.close();
  m.Check_Home();
}

void Tst_Detachable_Page::destroying_the_window_gives_the_panel_back() {
  TMain m(true);
  auto w = std::make_unique<TWindow>(m.Parts());
  m.Press(*w, true);
  QVERIFY(w->page.Holds_Page());
  w.reset();
  QCOMPARE(m.panel->parentWidget(), m.sheet);
  QVERIFY(m.sheet->layout()->indexOf(m.panel) >= 0);
}

void Tst_Detachable_Page::records_its_bounds() {
  TMain m(true);
  TWindow w(m.Parts());
  // Made 1000 x 700, centred on the primary monitor, its bounds recorded.
  QCOMPARE(w.size(), QSize(1000, 700));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QVERIFY((w.frameGeometry().center() - screen.center()).manhattanLength() <= 2);
  QCOMPARE(QRect(w.Position.Left, w.Position.Top, w.Position.Width, w.Position.Height), w.geometry());
  m.Press(w, true);
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  w.setGeometry(screen.x() + 40, screen.y() + 30, 800, 600);
  QApplication::processEvents();
  QCOMPARE(QRect(w.Position.Left, w.Position.Top, w.Position.Width, w.Position.Height),
           QRect(screen.x() + 40, screen.y() + 30, 800, 600));
  QCOMPARE(w.Position.WinState, int(Win_Normal));
}

QTEST_MAIN(Tst_Detachable_Page)
#include "tst_Detachable_Page.moc"
