// The lists of the connection page as real widgets: columns, captions, widths,
// painters and accessible names; the adapter rows and their selection; the
// device list and the progress bar following a real scan of simulated
// drives.
#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QHeaderView>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>
#include <arpa/inet.h>
#include <cstring>

#include "Connection_Lists.h"
#include "Funkce_Grafiky.h"
#include "Funkce_Jazyku.h"
#include "INI_Parametry.h"
#include "Qt_Test_Sanitizers.h"
#include "Real_Comm_Library.h"
#include "Sim_Faults.h"

namespace {

QStringList Captions(const QTreeWidget* list) {
  QStringList c;
  for (int i = 0; i < list->columnCount(); ++i) c << list->headerItem()->text(i);
  return c;
}

QList<int> Widths(const QTreeWidget* list) {
  QList<int> w;
  for (int i = 0; i < list->columnCount(); ++i) w << (list->isColumnHidden(i) ? 0 : list->columnWidth(i));
  return w;
}

// The main window's font, which the lists take from it.
QFont Main_Window_Font() {
  QFont f(QStringLiteral("Tahoma"));
  f.setPointSize(8);
  return f;
}

// The captions the header shows in its bold font within its border of one
// pixel and the text margins: a caption too wide for its column is cut.
QStringList Shown_Captions(const QTreeWidget* list) {
  QFont bold = list->header()->font();
  bold.setBold(true);
  const QFontMetrics fm(bold);
  QStringList shown;
  for (int i = 0; i < list->columnCount(); ++i) {
    const QRect cell = QRect(0, 0, list->columnWidth(i), list->header()->height()).adjusted(1, 1, -1, -1);
    shown << (list->isColumnHidden(i) ? QString()
                                      : fm.elidedText(list->headerItem()->text(i), Qt::ElideRight,
                                                      Cell_Text_Rect(cell, bold).width()));
  }
  return shown;
}

QStringList Item_Texts(const QTreeWidgetItem* item) {
  QStringList t;
  for (int i = 0; i < item->columnCount(); ++i) t << item->text(i);
  return t;
}

QStringList Selected_Captions(const QTreeWidget* list) {
  QStringList s;
  for (const QTreeWidgetItem* i : list->selectedItems()) s << i->text(0);
  return s;
}

T_Adapter_Info Record(const char* name, uint32_t ip_host_order, uint32_t valid = 1) {
  T_Adapter_Info r;
  std::memset(static_cast<void*>(&r), 0, sizeof r);
  std::strncpy(r.Adapter_Name, name, sizeof r.Adapter_Name - 1);
  std::strncpy(r.Adapter_Description, name, sizeof r.Adapter_Description - 1);
  r.Adapter_IP = htonl(ip_host_order);
  r.Adapter_Valid = valid;
  return r;
}

std::vector<TAdapter_Row> Rows(std::initializer_list<T_Adapter_Info> records) {
  const std::vector<T_Adapter_Info> v(records);
  return Build_Adapter_Rows(v.data(), int(v.size()), false);
}

}  // namespace

class Tst_Connection_Lists : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    Clear_Text_Table();
    Define_Default_Texts();
  }

  void adapterListColumnsAndNames() {
    QTreeWidget list;
    list.setFont(Main_Window_Font());
    Init_Adapter_List_View(&list);
    QCOMPARE(Captions(&list), QStringList({"Name", "Description", "IP Address", "MAC Address", "Support", ""}));
    QCOMPARE(Shown_Captions(&list), QStringList({"Name", "Description", "IP Address", "MAC Address", "Support", ""}));
    QCOMPARE(Widths(&list), QList<int>({250, 250, 90, 120, 66, 0}));
    QVERIFY(list.isColumnHidden(Adapter_Col_Adapter_Name));
    QCOMPARE(list.width(), 250 + 250 + 90 + 120 + 66 + 4);
    QCOMPARE(List_Tag(&list), 1);
    QVERIFY(qobject_cast<TList_View_Delegate*>(list.itemDelegate()));
    QVERIFY(qobject_cast<TList_View_Header*>(list.header()));
    QCOMPARE(list.selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list.accessibleName(), QStringLiteral("Network Adapters"));
    QCOMPARE(list.header()->accessibleName(), QStringLiteral("Name, Description, IP Address, MAC Address, Support"));
    // What an assistive tool reads: the list's name and its column headers.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&list);
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Network Adapters"));
    QVERIFY(a->tableInterface());
    QCOMPARE(a->tableInterface()->columnDescription(Adapter_Col_IP), QStringLiteral("IP Address"));
    // Init again (a second start-up step) keeps one set of columns.
    Init_Adapter_List_View(&list);
    QCOMPARE(list.columnCount(), int(Adapter_Column_Count));
  }

  void adapterRowsAndSelection() {
    QTreeWidget list;
    Init_Adapter_List_View(&list);
    const T_Adapter_Info lo = Record("lo", 0x7F000001), eth1 = Record("eth1", 0x0A000001),
                         wlan = Record("wlan0", 0, 0);
    Fill_Adapter_List_View(&list, Rows({lo, eth1, wlan}));
    QCOMPARE(list.topLevelItemCount(), 3);
    QCOMPARE(Item_Texts(list.topLevelItem(0)), QStringList({"lo", "lo", "127.0.0.1", "00-00-00-00-00-00", "Yes", "lo"}));
    QCOMPARE(Item_Texts(list.topLevelItem(2)), QStringList({"", "wlan0", "0.0.0.0", "00-00-00-00-00-00", "No", "wlan0"}));
    QVERIFY(List_Item_Checked(list.model()->index(0, 0)));
    QVERIFY(!List_Item_Checked(list.model()->index(2, 0)));
    QCOMPARE(Selected_Captions(&list), QStringList({"lo"}));  // row 0 of a list without a selection

    Select_Adapter_By_Name(&list, "eth1");
    auto s = Get_Selected_Adapter(&list);
    QVERIFY(s);
    QCOMPARE(s->Adapter_Name, QByteArray("eth1"));
    QCOMPARE(s->Adapter_IP, htonl(0x0A000001));
    Select_Adapter_By_Name(&list, "eth");  // no such row: no change
    QCOMPARE(Get_Selected_Adapter(&list)->Adapter_Name, QByteArray("eth1"));

    // Update: the selected adapter stays selected where it now is ...
    Fill_Adapter_List_View(&list, Rows({wlan, eth1, lo}));
    QCOMPARE(list.selectedItems().size(), 1);
    QCOMPARE(list.topLevelItem(1)->isSelected(), true);
    // ... and nothing is selected once it has vanished.
    Fill_Adapter_List_View(&list, Rows({lo, wlan}));
    QVERIFY(list.selectedItems().isEmpty());
    QVERIFY(!Get_Selected_Adapter(&list));
    // The next update without a selection selects row 0 again.
    Fill_Adapter_List_View(&list, Rows({wlan, lo}));
    QCOMPARE(Get_Selected_Adapter(&list)->Adapter_Name, QByteArray("wlan0"));
    QCOMPARE(Get_Selected_Adapter(&list)->Adapter_IP, 0u);
    Fill_Adapter_List_View(&list, {});
    QVERIFY(!Get_Selected_Adapter(&list));
  }

  void scanListColumnsAndNames() {
    QTreeWidget list;
    list.setFont(Main_Window_Font());
    Init_Scan_ListView(&list);
    const QStringList captions = {"IP Address", "MAC Address", "Type", "ID", "Drive Name (Ax.1)",
                                  "Drive Name (Ax.2)", "Firmware", "Status"};
    QCOMPARE(Captions(&list), captions);
    // The drive names need more than the 115 pixels designed for them in
    // the font in use: both columns widen alike, the others keep their
    // widths, and every caption reads whole.
    QCOMPARE(Shown_Captions(&list), captions);
    const QList<int> widths = Widths(&list);
    QVERIFY2(widths[4] > 115 && widths[5] == widths[4], qPrintable(QString::number(widths[4])));
    QCOMPARE(widths, QList<int>({90, 110, 120, 35, widths[4], widths[4], 215, 165}));
    QCOMPARE(list.width(), 965 + 2 * (widths[4] - 115) + 4);
    QCOMPARE(List_Tag(&list), 2);
    QVERIFY(qobject_cast<TList_View_Header*>(list.header()));
    QCOMPARE(list.accessibleName(), QStringLiteral("Devices on BUS"));
    QCOMPARE(list.header()->accessibleName(),
             QStringLiteral("IP Address, MAC Address, Type, ID, Drive Name (Ax.1), Drive Name (Ax.2), Firmware, Status"));
    QProgressBar bar;
    Init_Scan_Progress(&bar);
    QCOMPARE(bar.maximum(), Scan_Progress_Max);
    QCOMPARE(bar.value(), 0);
    QCOMPARE(bar.accessibleName(), QStringLiteral("Scan"));
    Set_Scan_Progress(&bar, 128);
    QCOMPARE(bar.value(), 128);
    QCOMPARE(bar.text(), QStringLiteral("128 / 256"));
  }

  void scanOfTwoDrivesInTheList() {
    TReal_Comm_Library lib;
    QVERIFY2(lib.Opened(), qPrintable(lib.Error()));
    krv_sim::DriveSim d1(1), d2(2), d3(3);
    d3.add_fault(krv_sim::detect_twice());
    TGlobal_Parameters settings;
    settings.Scan_TimeOut = 200;
    settings.Comm_TimeOut = 100;
    QTreeWidget list;
    QProgressBar bar;
    Init_Scan_ListView(&list);
    Init_Scan_Progress(&bar);
    TBus_Scan scan(lib.Api(), settings);
    Connect_Scan_List(&scan, &list, &bar);
    QSignalSpy finished(&scan, &TBus_Scan::Identification_Finished);
    QVERIFY(Scan_Bus_Devices(&scan, &list));
    QCOMPARE(list.topLevelItemCount(), 3);
    QVERIFY(Serve_Events_Until([&] { return finished.count() > 0; }));
    QCOMPARE(bar.value(), Scan_Progress_Max);

    QMap<QString, QTreeWidgetItem*> by_ip;
    for (int i = 0; i < list.topLevelItemCount(); ++i) by_ip[list.topLevelItem(i)->text(0)] = list.topLevelItem(i);
    QCOMPARE(Item_Texts(by_ip["127.0.0.1"]), QStringList({"127.0.0.1", "02:4B:52:56:00:01", "KRVD-2-20-A-BLU", "1 001",
                                                          "Feeder X", "Feeder Y", "3.20.0.1 (Nov 28 2026, 09:15)", "OK"}));
    QCOMPARE(Item_Texts(by_ip["127.0.0.2"]).mid(2, 3), QStringList({"KRVD-2-40-B-RED", "1 002", "Press"}));
    QCOMPARE(Item_Texts(by_ip["127.0.0.3"]), QStringList({"127.0.0.3", "", "", "", "", "", "", "Multiple identical IP (2)"}));
    QVERIFY(List_Item_Checked(list.model()->index(list.indexOfTopLevelItem(by_ip["127.0.0.1"]), 0)));
    QVERIFY(!List_Item_Checked(list.model()->index(list.indexOfTopLevelItem(by_ip["127.0.0.3"]), 0)));

    // Row 0 is selected; any row can be selected, the twice-answering one too.
    QCOMPARE(list.selectedItems().size(), 1);
    QVERIFY(list.topLevelItem(0)->isSelected());
    list.clearSelection();
    by_ip["127.0.0.2"]->setSelected(true);
    uint32_t ip = 0;
    QVERIFY(Get_Selected_Scan_IP(&list, ip));
    QCOMPARE(ip, Sim_Drive_IP(2));
    QCOMPARE(Get_Selected_Scan_Info(&list), QStringLiteral("IP Address: 127.0.0.2        Drive Name (Ax.1): Press        "
                                                          "Drive Name (Ax.2): Conveyor"));

    // A rescan keeps the selected device selected.
    QSignalSpy finished_again(&scan, &TBus_Scan::Identification_Finished);
    QVERIFY(Scan_Bus_Devices(&scan, &list));
    QCOMPARE(Selected_Captions(&list), QStringList({"127.0.0.2"}));
    QVERIFY(Serve_Events_Until([&] { return finished_again.count() > 0; }));

    // A disconnect empties the list and the bar.
    scan.Clear();
    QCOMPARE(list.topLevelItemCount(), 0);
    QCOMPARE(bar.value(), 0);
    QVERIFY(!Get_Selected_Scan_IP(&list, ip));
    QCOMPARE(Get_Selected_Scan_Info(&list), QString());
  }
};

QTEST_MAIN(Tst_Connection_Lists)
#include "tst_Connection_Lists.moc"
