// The message log of the main window (block format, colours, styles, plain
// text), the message box (kinds, captions, default, Esc) and the placement
// of the box and of secondary windows.
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include "Funkce_Jazyku.h"
#include "Pom_Funkce.h"
#include "TForm1.h"
#include "Ui_Test_Support.h"

namespace {

// One run of log text with the format read back from the document; bold is true only when the
// weight equals QFont::Bold exactly, so a heavier or lighter weight counts as not bold.
struct TPiece {
  QString text;
  QColor colour;
  bool bold;
  bool italic;
};

// The log as pieces of one format each.
std::vector<TPiece> Pieces(QTextEdit* e) {
  // Each block is one line of the log and each fragment is a longest run of one character format
  // within it, so a piece is a whole coloured or styled run, never part of one.
  std::vector<TPiece> r;
  for (QTextBlock b = e->document()->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const QTextCharFormat c = f.charFormat();
      r.push_back({f.text(), c.foreground().color(), c.fontWeight() == QFont::Bold, c.fontItalic()});
    }
    // Block breaks are not stored in fragments, so a "\n" piece with a default colour stands for
    // each break; none follows the last block, and the piece texts joined give the plain text.
    if (b.next().isValid()) r.push_back({QStringLiteral("\n"), QColor(), false, false});
  }
  return r;
}

}  // namespace

class tst_Message_Log_Box : public QObject {
  Q_OBJECT

 private slots:
  // The text table is cleared and refilled with defaults before the form is built so its captions
  // come from the defaults. The sink routes Add_Message_Text and Show_Message_Dialog to this form.
  // The 1000x700 size is what the placement rows' offsets of 900 and 650 push past the desktop
  // edges.
  void init() {
    Clear_Text_Table();
    Define_Default_Texts();
    form_ = std::make_unique<TForm1>();
    Set_Message_Sink(form_.get());
    form_->resize(1000, 700);
    form_->show();
  }
  // The sink is detached before the form is destroyed so no later message reaches a deleted form.
  void cleanup() {
    Set_Message_Sink(nullptr);
    form_.reset();
  }

  void log_block_format_and_colours();
  void pieces_share_a_line_each_with_its_format();
  void log_is_plain_text_and_can_be_cleared();
  void log_from_a_worker_thread();
  void box_kinds_data();
  void box_kinds();
  void box_keys_data();
  void box_keys();
  void box_is_plain_text();
  void placement_data();
  void placement();
  void box_is_placed_when_shown();

 private:
  // Rebuilt for each test function, so each starts with an empty log and unchanged hooks.
  std::unique_ptr<TForm1> form_;
};

// Pieces added by separate calls join into one line until a text ends in a line feed; the log's
// first line is Log_Rule's row of 108 tildes.
void tst_Message_Log_Box::log_block_format_and_colours() {
  Add_Message_Text(Log_Rule(), Log_Colour::Black);
  Add_Message_Text(QStringLiteral("Reading the language of the file >>>>> \n"), Log_Colour::Black);
  Add_Message_Text(QStringLiteral("   - File:  "), Log_Colour::Black);
  Add_Message_Text(QStringLiteral("/x/English.lang\n"), Log_Colour::Blue);
  Add_Message_Text(QStringLiteral("   - "), Log_Colour::Black);
  Add_Message_Text_Style(QStringLiteral("Invalid line\n"), Log_Colour::Red, TFont_Style::Bold);
  Add_Message_Text(QStringLiteral("   IP: "), Log_Colour::Black);
  Add_Message_Text_Style(QStringLiteral("127.0.0.2\n"), Log_Colour::Green, TFont_Style::Italic);
  Add_Message_Text(QStringLiteral(">>>>> "), Log_Colour::Black);
  Add_Message_Text_Style(QStringLiteral("Reading completed"), Log_Colour::Green, TFont_Style::Bold);
  Add_Message_Text(QStringLiteral(" <<<<<\n"), Log_Colour::Black);
  Add_Message_Text(QStringLiteral(">>>>> "), Log_Colour::Black);
  Add_Message_Text_Style(QStringLiteral("Saving canceled"), Log_Colour::Magenta, TFont_Style::Bold);
  Add_Message_Text(QStringLiteral(" <<<<<\n"), Log_Colour::Black);
  Add_Message_Text_Style(QStringLiteral("Connection closed"), Log_Colour::Maroon, TFont_Style::Bold);

  const QString expected = QString(108, QLatin1Char('~')) +
                           QStringLiteral("\nReading the language of the file >>>>> \n   - File:  /x/English.lang\n"
                                          "   - Invalid line\n   IP: 127.0.0.2\n>>>>> Reading completed <<<<<\n"
                                          ">>>>> Saving canceled <<<<<\nConnection closed");
  QCOMPARE(form_->RichEdit_Debug->toPlainText(), expected);

  // Texts are given without their line feed because the feed ends the block and is not part of the
  // fragment. Green is compared as (0,128,0) and Maroon as (128,0,0).
  const struct {
    const char* text;
    QColor colour;
    bool bold, italic;
  } formats[] = {
      {"   - File:  ", QColor(0, 0, 0), false, false},   {"/x/English.lang", QColor(0, 0, 255), false, false},
      {"Invalid line", QColor(255, 0, 0), true, false},  {"127.0.0.2", QColor(0, 128, 0), false, true},
      {"Reading completed", QColor(0, 128, 0), true, false}, {"Saving canceled", QColor(255, 0, 255), true, false},
      {"Connection closed", QColor(128, 0, 0), true, false},
  };
  const std::vector<TPiece> pieces = Pieces(form_->RichEdit_Debug);
  for (const auto& f : formats) {
    // The first piece whose text matches exactly; a run merged with a neighbour of the same format
    // would not match, so each listed text must keep a format of its own.
    auto it = std::find_if(pieces.begin(), pieces.end(), [&](const TPiece& p) { return p.text == QLatin1String(f.text); });
    QVERIFY2(it != pieces.end(), f.text);
    QCOMPARE(it->colour, f.colour);
    QCOMPARE(it->bold, f.bold);
    QCOMPARE(it->italic, f.italic);
  }
  // The log follows its end.
  QScrollBar* sb = form_->RichEdit_Debug->verticalScrollBar();
  // After appending, the view is scrolled to the bottom.
  QCOMPARE(sb->value(), sb->maximum());
}

void tst_Message_Log_Box::pieces_share_a_line_each_with_its_format() {
  Add_Message_Text(QStringLiteral("abc"), Log_Colour::Blue);
  Add_Message_Text_Style(QStringLiteral("def\n"), Log_Colour::Red, TFont_Style::Italic);
  // "abc" and "def\n" make one block "abcdef", and the trailing feed opens a second, empty block;
  // p[2] is then the "\n" piece.
  QCOMPARE(form_->RichEdit_Debug->document()->blockCount(), 2);  // one line, then the empty line after the feed
  QCOMPARE(form_->RichEdit_Debug->document()->firstBlock().text(), QStringLiteral("abcdef"));
  const std::vector<TPiece> p = Pieces(form_->RichEdit_Debug);
  QCOMPARE(p[0].text, QStringLiteral("abc"));
  QCOMPARE(p[0].colour, QColor(0, 0, 255));
  QVERIFY(!p[0].italic);
  QCOMPARE(p[1].text, QStringLiteral("def"));
  QCOMPARE(p[1].colour, QColor(255, 0, 0));
  QVERIFY(p[1].italic);
}

void tst_Message_Log_Box::log_is_plain_text_and_can_be_cleared() {
  // Markup and entities stay literal, which shows the log inserts plain text rather than HTML.
  Add_Message_Text(QStringLiteral("<b>bold?</b> &amp; <img src=x>\n"), Log_Colour::Black);
  QCOMPARE(form_->RichEdit_Debug->toPlainText(), QStringLiteral("<b>bold?</b> &amp; <img src=x>\n"));
  QVERIFY(form_->RichEdit_Debug->isReadOnly());
  form_->findChild<QAction*>(QStringLiteral("PopUp_Clear"))->trigger();
  QVERIFY(form_->RichEdit_Debug->toPlainText().isEmpty());
}

void tst_Message_Log_Box::log_from_a_worker_thread() {
  // Add_Message_Text is called from a thread other than the GUI thread. QTRY_COMPARE keeps
  // processing events until the text appears, so a delivery queued to the GUI thread passes as
  // well.
  std::unique_ptr<QThread> t(QThread::create([] { Add_Message_Text(QStringLiteral("from a worker\n"), Log_Colour::Blue); }));
  t->start();
  QVERIFY(t->wait(5000));
  QTRY_COMPARE(form_->RichEdit_Debug->toPlainText(), QStringLiteral("from a worker\n"));
}

// Each row gives the kind, the button mask, the default answer, the expected icon, the captions
// and the object names of the default and Esc buttons. Esc goes to No whenever No is present, even
// with Yes as default, and to OK when OK is the only button; an Error with Yes and No still shows
// the Critical icon.
void tst_Message_Log_Box::box_kinds_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<unsigned>("buttons");
  QTest::addColumn<int>("def");
  QTest::addColumn<int>("icon");
  QTest::addColumn<QStringList>("captions");
  QTest::addColumn<QString>("default_button");
  QTest::addColumn<QString>("escape_button");
  QTest::newRow("error OK") << int(TMsg_Kind::Error) << unsigned(Btn_OK) << int(TMsg_Result::OK)
                            << int(QMessageBox::Critical) << QStringList{"OK"} << "OK" << "OK";
  QTest::newRow("confirmation No") << int(TMsg_Kind::Confirmation) << unsigned(Btn_Yes | Btn_No) << int(TMsg_Result::No)
                                   << int(QMessageBox::Question) << QStringList{"Yes", "No"} << "No" << "No";
  QTest::newRow("warning No") << int(TMsg_Kind::Warning) << unsigned(Btn_Yes | Btn_No) << int(TMsg_Result::No)
                              << int(QMessageBox::Warning) << QStringList{"Yes", "No"} << "No" << "No";
  QTest::newRow("confirmation Yes") << int(TMsg_Kind::Confirmation) << unsigned(Btn_Yes | Btn_No)
                                    << int(TMsg_Result::Yes) << int(QMessageBox::Question) << QStringList{"Yes", "No"}
                                    << "Yes" << "No";
  QTest::newRow("error Yes No") << int(TMsg_Kind::Error) << unsigned(Btn_Yes | Btn_No) << int(TMsg_Result::No)
                                << int(QMessageBox::Critical) << QStringList{"Yes", "No"} << "No" << "No";
}

void tst_Message_Log_Box::box_kinds() {
  QFETCH(int, kind);
  QFETCH(unsigned, buttons);
  QFETCH(int, def);
  QFETCH(int, icon);
  QFETCH(QStringList, captions);
  QFETCH(QString, default_button);
  QFETCH(QString, escape_button);
  std::unique_ptr<QMessageBox> b(
      form_->Build_Message_Box(QStringLiteral("text"), TMsg_Kind(kind), buttons, TMsg_Result(def)));
  QCOMPARE(int(b->icon()), icon);
  QStringList shown;
  // Both lists are sorted so the order the box lays out its buttons does not matter.
  for (QAbstractButton* x : b->buttons()) shown << x->text();
  shown.sort();
  captions.sort();
  QCOMPARE(shown, captions);
  // Default and Esc buttons are identified by object name, not caption.
  QCOMPARE(b->defaultButton()->objectName(), default_button);
  QCOMPARE(b->escapeButton()->objectName(), escape_button);
}

void tst_Message_Log_Box::box_keys_data() {
  QTest::addColumn<unsigned>("buttons");
  QTest::addColumn<int>("def");
  // Key 0 stands for closing the box with close() instead of pressing a key.
  QTest::addColumn<int>("key");  // 0: close the box
  QTest::addColumn<int>("answer");
  QTest::newRow("Enter on default No") << unsigned(Btn_Yes | Btn_No) << int(TMsg_Result::No) << int(Qt::Key_Return)
                                       << int(TMsg_Result::No);
  QTest::newRow("Enter on default Yes") << unsigned(Btn_Yes | Btn_No) << int(TMsg_Result::Yes) << int(Qt::Key_Return)
                                        << int(TMsg_Result::Yes);
  QTest::newRow("Esc answers No") << unsigned(Btn_Yes | Btn_No) << int(TMsg_Result::Yes) << int(Qt::Key_Escape)
                                  << int(TMsg_Result::No);
  QTest::newRow("Esc answers OK") << unsigned(Btn_OK) << int(TMsg_Result::OK) << int(Qt::Key_Escape)
                                  << int(TMsg_Result::OK);
  QTest::newRow("closing answers No") << unsigned(Btn_Yes | Btn_No) << int(TMsg_Result::Yes) << 0 << int(TMsg_Result::No);
}

void tst_Message_Log_Box::box_keys() {
  QFETCH(unsigned, buttons);
  QFETCH(int, def);
  QFETCH(int, key);
  QFETCH(int, answer);
  // The zero-delay timer posted to the box fires only once exec has started its event loop, so the
  // key or close reaches a running modal box. Show_Message_Dialog turns the clicked button into
  // the TMsg_Result; the "closing answers No" row shows a close is treated like Esc.
  form_->Message_Box_Runner = [key](QMessageBox& b) {
    QTimer::singleShot(0, &b, [&b, key] {
      if (key == 0)
        b.close();
      else
        QTest::keyClick(&b, Qt::Key(key));
    });
    b.exec();
  };
  QCOMPARE(int(Show_Message_Dialog(QStringLiteral("Are you sure?"), TMsg_Kind::Warning, buttons, TMsg_Result(def))),
           answer);
}

void tst_Message_Log_Box::box_is_plain_text() {
  std::unique_ptr<QMessageBox> b(
      form_->Build_Message_Box(QStringLiteral("<b>x</b>"), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK));
  // "<b>x</b>" must be shown literally, not as bold.
  QCOMPARE(b->textFormat(), Qt::PlainText);
}

// With a 1000-wide main window at -900, a centred 200-wide box would start about -500 from the
// desktop's left, so the "left" rule pulls it to 20 px inside. The 5000x4000 box cannot fit, and
// only its right and bottom edges are checked against the 20 px margin.
void tst_Message_Log_Box::placement_data() {
  QTest::addColumn<QPoint>("main_at");  // where the main window is moved, relative to the desktop
  QTest::addColumn<QSize>("box");
  QTest::addColumn<QString>("rule");
  QTest::newRow("centred inside") << QPoint(0, 0) << QSize(200, 100) << "centred";
  QTest::newRow("main off the left edge") << QPoint(-900, 0) << QSize(200, 100) << "left";
  QTest::newRow("main off the top edge") << QPoint(0, -650) << QSize(200, 100) << "top";
  QTest::newRow("main off the right edge") << QPoint(900, 0) << QSize(200, 100) << "right";
  QTest::newRow("main below the bottom") << QPoint(0, 650) << QSize(200, 100) << "bottom";
  QTest::newRow("larger than the desktop") << QPoint(0, 0) << QSize(5000, 4000) << "right bottom";
}

void tst_Message_Log_Box::placement() {
  QFETCH(QPoint, main_at);
  QFETCH(QSize, box);
  QFETCH(QString, rule);
  // The virtual geometry spans all screens, so the margins are measured against the whole desktop.
  const QRect desk = QGuiApplication::primaryScreen()->virtualGeometry();
  form_->move(desk.topLeft() + main_at);
  // Lets the move take effect so frameGeometry reports the new position before placement reads it.
  QApplication::processEvents();
  QWidget w(nullptr, Qt::Window | Qt::FramelessWindowHint);
  w.resize(box);
  // The size is taken before placement so the expected rectangle uses the size the placement
  // started from.
  const QSize size = w.frameGeometry().size();
  form_->Center_Form_On_Main_Form(&w);
  const QRect m = form_->frameGeometry();
  const QRect b(w.pos(), size);
  // For a main frame at (0,0) of 1000x700 and a 200x100 box this is (400,300); the real main frame
  // adds its decorations.
  const QPoint centred(m.left() + (m.width() - size.width()) / 2, m.top() + (m.height() - size.height()) / 2);
  if (rule == QLatin1String("centred")) QCOMPARE(b.topLeft(), centred);
  if (rule == QLatin1String("left")) QCOMPARE(b.left(), desk.left() + 20);
  if (rule == QLatin1String("top")) QCOMPARE(b.top(), desk.top() + 20);
  // The right edge is built as left plus width because QRect::right() is one pixel less.
  if (rule.contains(QLatin1String("right"))) QCOMPARE(b.left() + b.width(), desk.left() + desk.width() - 20);
  if (rule.contains(QLatin1String("bottom"))) QCOMPARE(b.top() + b.height(), desk.top() + desk.height() - 20);
  // Away from the edges it crosses, the box stays centred on the main window.
  if (rule == QLatin1String("left") || rule == QLatin1String("right")) QCOMPARE(b.top(), centred.y());
  if (rule == QLatin1String("top") || rule == QLatin1String("bottom")) QCOMPARE(b.left(), centred.x());
}

// Show_Message_Dialog must place the box before the runner shows it: with the main window 900 px
// off the left edge, the shown box sits 20 px inside the desktop's left edge. The runner closes
// the box at once, so no input is needed.
void tst_Message_Log_Box::box_is_placed_when_shown() {
  const QRect desk = QGuiApplication::primaryScreen()->virtualGeometry();
  form_->move(desk.left() - 900, desk.top());
  QApplication::processEvents();
  QPoint at;
  form_->Message_Box_Runner = [&](QMessageBox& b) {
    b.show();
    QApplication::processEvents();
    at = b.frameGeometry().topLeft();
    b.close();
  };
  Show_Message_Dialog(QStringLiteral("x"), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
  QCOMPARE(at.x(), desk.left() + 20);
}

QTEST_MAIN(tst_Message_Log_Box)
#include "tst_Message_Log_Box.moc"
