// The drive-information panel as a real widget: object names the text table
// and the tests find, captions, plain-text values, the panel caption, height
// and collapse, the texts of a simulated drive shown and cleared.
#include <QToolButton>
#include <QLabel>
#include <QtTest>

#include "Drive_Info_Panel.h"
#include "Funkce_Jazyku.h"
#include "Qt_Text_Binder.h"
#include "Qt_Test_Sanitizers.h"
#include "Real_Comm_Library.h"

// Test class whose one slot builds the panel in a window, checks its labels and captions,
// collapses and expands it with clicks, then shows and clears texts read from a simulated drive.
class Tst_Drive_Info_Panel : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the slots: the text table is emptied and refilled with the default texts, so
  // every caption compared below is a default English one.
  void initTestCase() {
    Clear_Text_Table();
    Define_Default_Texts();
  }

  void driveInfoPanel() {
    QWidget window;
    window.setObjectName(QStringLiteral("TForm1"));
    auto* panel = new TDrive_Info_Panel(&window);
    QCOMPARE(panel->objectName(), QStringLiteral("CategoryPanelGroup_Drive_Info"));
    QCOMPARE(panel->Panel()->objectName(), QStringLiteral("CategoryPanel_Drive_Info"));
    QCOMPARE(panel->Panel()->parentWidget(), panel);
    // Each row holds a caption label's object name, its value label's object name and the default
    // caption; the order must follow the panel's fields, because row i is compared with
    // Caption_Label(i) and Value_Label(i).
    const char* names[][3] = {
        {"Label_Popis_Servo_Type", "Label_Drive_Info_Servo_Type", "Servo type:"},
        {"Label_Popis_HW_Version", "Label_Drive_Info_HW_Version", "HW version:"},
        {"Label_Popis_Serial_Number", "Label_Drive_Info_Serial_Number", "Serial number:"},
        {"Label_Popis_User_Code", "Label_Drive_Info_User_Code", "User code:"},
        {"Label_Popis_FW_Version", "Label_Drive_Info_Firmvare_Version", "Firmware version:"},
        {"Label_Popis_FW_Build", "Label_Drive_Info_Firmvare_Build", "Firmware build:"},
    };
    TQt_Text_Binder binder(&window);  // how the text table reaches the captions
    // Every field must be findable by name from the window, be the same object the panel reports,
    // and show "-" before any drive is read.
    for (int i = 0; i < TDrive_Info_Panel::Field_Count; ++i) {
      auto* caption = qobject_cast<QLabel*>(binder.Find(QString::fromLatin1(names[i][0])));
      auto* value = qobject_cast<QLabel*>(binder.Find(QString::fromLatin1(names[i][1])));
      QVERIFY2(caption && value, names[i][0]);
      QCOMPARE(caption, panel->Caption_Label(i));
      QCOMPARE(value, panel->Value_Label(i));
      QCOMPARE(caption->text(), QString::fromLatin1(names[i][2]));
      QCOMPARE(value->text(), QStringLiteral("-"));
      QCOMPARE(value->textFormat(), Qt::PlainText);
      QCOMPARE(caption->textFormat(), Qt::PlainText);
    }
    panel->Init_Drive_Info();
    QCOMPARE(panel->Caption(), QStringLiteral("Drive Info"));
    QCOMPARE(panel->Panel()->accessibleName(), QStringLiteral("Drive Info"));
    const int expanded_panel = panel->Panel()->height();
    // The group is 5 pixels taller than its expanded panel and 2 taller when collapsed; with a
    // 120-pixel panel the group is 125 pixels.
    QCOMPARE(panel->height(), expanded_panel + 5);
    // A click on the header collapses the panel and the group follows; another expands it.
    window.show();
    QTest::mouseClick(panel->Header(), Qt::LeftButton);
    QVERIFY(panel->Collapsed());
    QVERIFY(!panel->Value_Label(0)->isVisible());
    QVERIFY(panel->Panel()->height() < expanded_panel);
    QCOMPARE(panel->height(), panel->Panel()->height() + 2);
    QTest::mouseClick(panel->Header(), Qt::LeftButton);
    QVERIFY(!panel->Collapsed());
    QVERIFY(panel->Value_Label(0)->isVisible());
    QCOMPARE(panel->Panel()->height(), expanded_panel);
    QCOMPARE(panel->height(), expanded_panel + 5);

    // Read from a simulated drive and shown; a text that looks like markup stays text.
    TReal_Comm_Library lib;
    QVERIFY2(lib.Opened(), qPrintable(lib.Error()));
    krv_sim::DriveSim drive(1);
    drive.set_unsupported(0, 5);
    krv_sim::Identity id = krv_sim::Identity::defaults(1);
    // The user code looks like markup; because the value labels use Qt::PlainText, it must appear
    // with its tags as written.
    id.user_code = "<b>bold</b>";
    drive.set_identity(id);
    T_Link_State link;
    link.Comm_Online = true;
    link.Device_IP = Sim_Drive_IP(1);
    TDrive_Info_Items items = Init_Drive_Info_Items();
    // The read must succeed before the items are turned into a DriveInfo; the HW version is the
    // one field expected to stay "-".
    QCOMPARE(Read_Drive_Info(lib.Api(), link, 200, items), int32_t(KRV_OK));
    DriveInfo info;
    Show_Drive_Info(info, link, items);
    panel->Show_Drive_Info(info);
    QStringList shown;
    for (int i = 0; i < TDrive_Info_Panel::Field_Count; ++i) shown << panel->Value_Label(i)->text();
    QCOMPARE(shown, QStringList({"KRVD-2-20-A-BLU", "-", "SIM-000000000001", "<b>bold</b>", "3.20.0.1",
                                 "Nov 28 2026, 09:15"}));
    // Clearing returns every value label to "-", the same text shown before any read.
    panel->Clear_Drive_Info();
    for (int i = 0; i < TDrive_Info_Panel::Field_Count; ++i) QCOMPARE(panel->Value_Label(i)->text(), QStringLiteral("-"));
  }
};

QTEST_MAIN(Tst_Drive_Info_Panel)
#include "tst_Drive_Info_Panel.moc"
