// The widget kit's drop-down box and spin box: only a left click on an entry
// of the open list chooses it; the wheel never changes a closed box and goes
// on to the scroll area under it; a spin box takes the wheel only while it
// has the focus; Esc in the open list changes nothing; the keys on the
// focused box work as usual. Every drop-down box and spin box of the
// program's windows is the kit's.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include "Choice_Boxes.h"
#include "Choice_Gestures.h"
#include "KRV_Program.h"
#include "TForm1.h"
#include "Ui_Test_Support.h"

class tst_Choice_Boxes : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    window_ = std::make_unique<QWidget>();
    window_->setObjectName(QStringLiteral("Kit_Window"));
    window_->resize(300, 200);
    auto* area = new QScrollArea(window_.get());
    area->setGeometry(0, 0, 300, 200);
    auto* content = new QWidget();
    content->setFixedSize(260, 1000);
    auto* v = new QVBoxLayout(content);
    combo_ = new TCombo_Box(content);
    combo_->setObjectName(QStringLiteral("Kit_Combo"));
    combo_->addItems({QStringLiteral("Jog"), QStringLiteral("Continual speed"), QStringLiteral("Absolute")});
    spin_ = new TSpin_Box(content);
    spin_->setObjectName(QStringLiteral("Kit_Spin"));
    spin_->setRange(1, 8);
    spin_->setValue(4);
    edit_ = new QLineEdit(content);
    v->addWidget(combo_);
    v->addWidget(spin_);
    v->addWidget(edit_);
    v->addStretch(1);
    area->setWidget(content);
    bar_ = area->verticalScrollBar();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  void cleanup() { window_.reset(); }

  void Only_A_Choice_Changes_A_Box_data() {
    QTest::addColumn<bool>("spin");
    QTest::addColumn<int>("gesture");
    for (TGesture g : Combo_Box_Gestures) QTest::addRow("drop-down box, %s", Gesture_Name(g)) << false << int(g);
    for (TGesture g : Spin_Box_Gestures) QTest::addRow("spin box, %s", Gesture_Name(g)) << true << int(g);
  }
  void Only_A_Choice_Changes_A_Box() {
    QFETCH(bool, spin);
    QFETCH(int, gesture);
    const auto g = TGesture(gesture);
    QWidget* box = spin ? static_cast<QWidget*>(spin_) : combo_;
    auto value = [&] { return spin ? spin_->value() : combo_->currentIndex(); };
    int changes = 0;
    connect(combo_, qOverload<int>(&QComboBox::activated), this, [&] { ++changes; });
    connect(combo_, qOverload<int>(&QComboBox::currentIndexChanged), this, [&] { ++changes; });
    connect(spin_, qOverload<int>(&QSpinBox::valueChanged), this, [&] { ++changes; });
    const int before = value();
    bar_->setValue(0);
    Run_Gesture(box, g, edit_);
    if (QTest::currentTestFailed()) return;
    if (Gesture_Chooses(g)) {
      QVERIFY(value() != before);
      QVERIFY(changes > 0);
      QCOMPARE(bar_->value(), 0);
    } else {
      QCOMPARE(value(), before);
      QCOMPARE(changes, 0);
    }
    // A notch that the box did not take scrolled the area under it.
    if (g == TGesture::Wheel_Over_Closed_Box || g == TGesture::Esc_Then_Wheel ||
        g == TGesture::Wheel_Over_Unfocused_Spin_Box)
      QVERIFY(bar_->value() > 0);
    // The wheel gave the box no focus.
    if (g == TGesture::Wheel_Over_Closed_Box || g == TGesture::Wheel_Over_Unfocused_Spin_Box)
      QVERIFY(!box->hasFocus());
  }

  // The boxes of every window the program makes at start-up are the kit's.
  void Every_Box_Of_The_Program_Is_The_Kits() {
    window_.reset();
    TProgram_Folder folder;
    TBox_Recorder boxes;
    TDefault_Runner runner(boxes);
    auto program = std::make_unique<TProgram>();
    program->Form1->show();
    QCOMPARE(program->Form_Show({}), int(Exit_Running));
    QStringList plain;
    int combos = 0, spins = 0;
    for (QWidget* w : QApplication::allWidgets()) {
      if (qobject_cast<QComboBox*>(w)) {
        ++combos;
        if (!qobject_cast<TCombo_Box*>(w)) plain << w->objectName();
      } else if (qobject_cast<QAbstractSpinBox*>(w)) {
        ++spins;
        if (!qobject_cast<TSpin_Box*>(w)) plain << w->objectName();
      }
    }
    QVERIFY2(plain.isEmpty(), qPrintable(plain.join(QLatin1Char(' '))));
    // The settings dialog, the manual motion panel, the oscilloscope page and
    // the line and point dialog hold boxes of both kinds.
    QVERIFY(combos >= 10);
    QVERIFY(spins >= 5);
  }

 private:
  std::unique_ptr<QWidget> window_;
  TCombo_Box* combo_ = nullptr;
  TSpin_Box* spin_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QScrollBar* bar_ = nullptr;
};

QTEST_MAIN(tst_Choice_Boxes)
#include "tst_Choice_Boxes.moc"
