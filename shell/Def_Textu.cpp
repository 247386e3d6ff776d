/*
 * Holds the program's language catalogue: plain texts and control texts numbered by group and
 * item, each with its designed English default, plus copy pairs that give one control another's
 * text. TCatalogue_Builder::Build fills the catalogue in a fixed order, and Catalogue() builds it
 * on first use and keeps it for the program's lifetime. Define_Texts passes each definition to a
 * language table in build order and the copies after them, while the lookup functions find a
 * control by window, name and tab in by_key. by_key also holds entries with no group and item,
 * namely window captions, copy targets and the picker's second insert button, which only the
 * lookups see.
 */
#include "Def_Textu.h"

#include <QHash>

namespace {

// One entry of the definition list: a text with its default, or a control.
struct TDefinition {
  // group and item number the entry in the language table; is_control chooses whether Define_Texts
  // passes text or control, and the other one is left empty.
  int group;
  int item;
  bool is_control;
  QString text;
  TText_Control control;
};

struct TCatalogue {
  // Text and control definitions in the order Build adds them, which is the order Define_Texts
  // hands them to the table.
  std::vector<TDefinition> definitions;
  // Only the entries made by Control; window captions and copy targets are not in it.
  std::vector<TText_Control_Entry> controls;
  // Copy pairs in the order of the Copy calls.
  std::vector<TText_Copy> copies;
  QHash<QString, TText_Control> by_key;  // window + name + tab -> control (with the designed text)
};

// Joins the three parts with '/', e.g. ("TForm1", "IceTabSet_Hl", 2) gives
// "TForm1/IceTabSet_Hl/2", and a window caption (empty name, tab -1) gives
// "TForm_Select_Axis//-1". The window is part of the key, so TForm1's Label1 and
// TForm_Osc_Line_Point's Label1 are separate entries.
QString Control_Key(const QString& window, const QString& name, int tab) {
  return window + QLatin1Char('/') + name + QLatin1Char('/') + QString::number(tab);
}

class TCatalogue_Builder {
 public:
  // Keeps a reference, so the catalogue must outlive the builder; Catalogue() runs a temporary
  // builder over a local catalogue.
  explicit TCatalogue_Builder(TCatalogue& c) : c_(c) {}

  // Plain texts are UTF-8 in the source; the control part stays empty and is_control false.
  void Text(int group, int item, const char* text) {
    c_.definitions.push_back({group, item, false, QString::fromUtf8(text), {}});
  }

  // A window caption: a plain text entry whose default the window shows itself.
  void Window(int group, int item, const char* window, const char* caption) {
    Text(group, item, caption);
    // The caption is both a numbered text and a by_key entry of kind Window with an empty name and
    // tab -1, so a lookup with an empty name finds it; it is not added to controls.
    TText_Control w{QString::fromLatin1(window), QString(), -1, TControl_Kind::Window, {QString::fromUtf8(caption)}};
    c_.by_key.insert(Control_Key(w.window, w.name, w.tab), w);
  }

  void Control(int group, int item, const char* window, const char* name, int tab, TControl_Kind kind,
               std::initializer_list<const char*> designed) {
    // The designed texts keep their given order, so for a combo box they are its items in list
    // order; tab is -1 except for pages of a tab set.
    TText_Control c{QString::fromLatin1(window), QString::fromLatin1(name), tab, kind, {}};
    for (const char* d : designed) c.designed << QString::fromUtf8(d);
    c_.definitions.push_back({group, item, true, QString(), c});
    c_.controls.push_back({group, item, c});
    // QHash::insert replaces an entry with the same key, so if two calls named the same window,
    // control and tab, the later entry is the one the lookups would find.
    c_.by_key.insert(Control_Key(c.window, c.name, c.tab), c);
  }

  // Main-window twins (controls of one kind): the target takes the source's text after the last entry.
  void Copy(const char* source, const char* target, TControl_Kind kind) {
    // Copies exist only within the main window TForm1, always with tab -1.
    const QString window = QStringLiteral("TForm1");
    TText_Control s{window, QString::fromLatin1(source), -1, kind, {}};
    TText_Control t{window, QString::fromLatin1(target), -1, kind, {}};
    // The source is looked up among entries already in by_key, so an earlier Control or Copy must
    // have added it; e.g. the copy to Label44 finds Label29 only because the earlier copy from
    // Label27 put it there. An unknown source leaves both without designed text.
    auto known = c_.by_key.constFind(Control_Key(window, s.name, -1));
    // Only the designed texts come from the found entry; kind is the argument passed to Copy.
    if (known != c_.by_key.constEnd()) s.designed = known->designed;
    t.designed = s.designed;
    c_.copies.push_back({s, t});
    // The target enters by_key, so later Copy calls may use it as a source and Designed_Text finds
    // it; it gets no group or item.
    c_.by_key.insert(Control_Key(window, t.name, -1), t);
  }

  // Items within a group need not be contiguous; numbers that are skipped are simply not defined.
  void Build() {
    // Group 0
    Text(0, 0, "Yes");
    Text(0, 1, "No");
    Text(0, 2, "OK");
    Text(0, 3, "Offline");
    Text(0, 8, "Too low");
    Text(0, 9, "Too high");
    Text(0, 10, "File:");
    Text(0, 11, "Error on line:");
    Text(0, 12, "Line:");
    Text(0, 13, "Item:");
    Text(0, 19, "File can not be created.");
    Text(0, 20, "File can not be opened or does not exist.");
    Text(0, 21, "File with the same name already exists.\\~\\~Do you want to overwrite it ?");
    Text(0, 27, " is not valid value.");
    Text(0, 28, " is over range");
    Text(0, 30, "No created connection.");
    Text(0, 31, "Sending data failed.");
    Text(0, 32, "Timeout of receiving answer.");
    Text(0, 33, "Received data does not match buffer structure.");
    Text(0, 34, "Detected more devices than buffer size.");
    Text(0, 39, "Unknown command.");
    Text(0, 40, "No registers for reading / writing contiguous area.");
    Text(0, 41, "Lack of lines in buffer for reading / writing contiguous area.");
    Text(0, 44, "Invalid command.");
    Text(0, 45, "Invalid offset.");
    Text(0, 46, "Error in data.");
    Text(0, 50, "Reading the language of the file");
    Text(0, 51, "Reading completed");
    Text(0, 52, "Error of reading file with language definition.");
    Text(0, 53, "Saving language into the file");
    Text(0, 54, "Saving completed");
    Text(0, 55, "Saving canceled");
    Text(0, 56, "Error of saving file with language difinition.");
    Text(0, 57, "Invalid line");
    Text(0, 58, "Invalid identifier");
    Text(0, 59, "Invalid identifier range");
    // Group 1
    Text(1, 0, "Reading definition file of parameters");
    Text(1, 1, "Reading completed");
    Text(1, 2, "Error in definition file of parameters:");
    Text(1, 3, "File can not be opened or does not exist.");
    Text(1, 4, "Too many basic groups.");
    Text(1, 5, "Too many user groups.");
    Text(1, 6, "Lack of space in the box for parameters (internal error).");
    Text(1, 9, "Basic groups:");
    Text(1, 10, "User groups:");
    Text(1, 11, "Parameters:");
    Text(1, 12, "Common:");
    Text(1, 13, "Axis 1:");
    Text(1, 14, "Axis 2:");
    Text(1, 15, "Monitor:");
    Text(1, 16, "RW:");
    Text(1, 17, "RO:");
    Text(1, 18, "Supported parameters:");
    Text(1, 19, "Supported fixed parameters:");
    Text(1, 20, "Oscilloscope:");
    Text(1, 170, "Incorrectly uploaded parameters");
    Text(1, 171, "Name");
    Text(1, 172, "Error");
    Text(1, 173, "Address");
    // A control of another window may sit among a group's plain texts, taking that item number.
    Control(1, 174, "TForm_Load_Error_Info", "Copy_To_Clipboard", -1, TControl_Kind::Button, {"Copy All to Clipboard"});
    Text(1, 179, "other error");
    Text(1, 180, "value range");
    Text(1, 181, "APP support");
    Text(1, 182, "invalid address");
    Text(1, 183, "range / RO");
    Text(1, 184, "invalid data");
    // Group 2
    Text(2, 0, "Reading parameter values from the file");
    Text(2, 1, "Reading completed");
    Text(2, 2, "Reading canceled");
    Text(2, 3, "Saving parameter values into the file");
    Text(2, 4, "Saving completed");
    Text(2, 5, "Saving canceled");
    Text(2, 6, "KRV Parameters");
    Text(2, 7, "Load...");
    Text(2, 8, "Save...");
    Text(2, 9, "Exporting completed");
    Text(2, 10, "Exporting canceled");
    Text(2, 11, "File for parameter values storing can not be created.");
    Text(2, 12, "File for parameter values storing can not be opened.");
    Text(2, 13, "Buffer for parameters reading can not be created.");
    Text(2, 14, "Buffer for parameters writing can not be created.");
    Text(2, 15, "Some of stored parameters do not have valid value.\\~\\~Do you want to continue ?");
    Text(2, 16,
         "Some of reading parameters are not valid and will not be communicated during writing.\\~\\~Do you want to "
         "continue ?");
    Text(2, 17, "Common");
    Text(2, 18, "Axis 1");
    Text(2, 19, "Axis 2");
    Text(2, 22, "Saved parameters:");
    Text(2, 23, "Invalid parameter:");
    Text(2, 24, "File with the parameter values");
    Text(2, 25, "Error in file with the parameter values:");
    Text(2, 27, "Invalid identifier");
    Text(2, 28, "Invalid value");
    Text(2, 29, "Parameter is not supported by the target device");
    Text(2, 30, "Value out of range");
    Text(2, 31, "Not supported by application");
    Text(2, 33, "Are you sure, that you want to set default parameter values?");
    Text(2, 34, "Are you sure, that you want to restart device?");
    Text(2, 35, "File with the firmware");
    Text(2, 36, "KRV Firmware");
    Text(2, 37, "Uploading firmware from the file");
    Text(2, 38, "Uploading error:");
    Text(2, 39, "Uploading completed");
    Text(2, 41, "Can not write data to device.");
    Text(2, 42, "File can not be opened or does not exist.");
    Text(2, 43, "Can not rewrite the firmware into the internal FLASH memory.");
    Text(2, 44, "Invalid file with the firmware.");
    Text(2, 45, "Change of firmware will apply after restart of device.\\~\\~Do you want to restart it?");
    Text(2, 46, "Timeout.");
    Text(2, 47, "The selected firmware is not intended for the connected device.");
    Text(2, 48, "Are you sure, that you want to upload firmware to the device?");
    Text(2, 50, "File with the layout");
    Text(2, 51, "Layouts");
    // The window caption takes item 2,60, and the window's controls take the items right after it.
    Window(2, 60, "TForm_Select_Axis", "Select Parameters Groups");
    Control(2, 61, "TForm_Select_Axis", "CheckBox_Spolecne_Param", -1, TControl_Kind::Caption, {"Common Parameters"});
    Control(2, 62, "TForm_Select_Axis", "CheckBox_Param_Osy_1", -1, TControl_Kind::Caption, {"Parameters Axis 1"});
    Control(2, 63, "TForm_Select_Axis", "CheckBox_Param_Osy_2", -1, TControl_Kind::Caption, {"Parameters Axis 2"});
    Control(2, 64, "TForm_Select_Axis", "Label_Out_Osa_0", -1, TControl_Kind::Caption, {"Axis 1"});
    Control(2, 65, "TForm_Select_Axis", "Label_Out_Osa_1", -1, TControl_Kind::Caption, {"Axis 2"});
    Control(2, 66, "TForm_Select_Axis", "BitBtn_Load_Save", -1, TControl_Kind::Button, {"Save..."});
    Text(2, 70, "Error device memory:");
    Text(2, 71, "Timeout read / write ");
    Text(2, 72, "Error accessing to file");
    Text(2, 73, "Error read / write ");
    Text(2, 74, "Incompatible file with device");
    Text(2, 75, "Wrong file checksum");
    Text(2, 76, "Other error");
    Control(2, 80, "TForm1", "Panel_Status_Spolecne", -1, TControl_Kind::Caption, {"  Common:"});
    // Control names count axes from 0 (Osa_0, _A0), while the designed texts count from 1.
    Control(2, 81, "TForm1", "Panel_Status_Osa_0", -1, TControl_Kind::Caption, {"  Axis 1:"});
    Control(2, 82, "TForm1", "Panel_Status_Osa_1", -1, TControl_Kind::Caption, {"  Axis 2:"});
    Control(2, 83, "TForm1", "Panel_Status_HW_Enable", -1, TControl_Kind::Caption, {"HW Enable"});
    Control(2, 84, "TForm1", "Panel_Status_SW_Enable_A0", -1, TControl_Kind::Caption, {"SW Enable"});
    Control(2, 85, "TForm1", "SpeedButton_Status_Disable_A0", -1, TControl_Kind::Button, {"Disable"});
    Control(2, 86, "TForm1", "SpeedButton_Status_Enable_A0", -1, TControl_Kind::Button, {"Enable"});
    Text(2, 87, "Fault");
    Text(2, 88, "No fault");
    Text(2, 89, "Warning");
    Text(2, 90, "No warning");
    Control(2, 91, "TForm1", "SpeedButton_Panika_Disable_All", -1, TControl_Kind::Button, {"Panic (F12)"});
    // Group 3
    Text(3, 0, "Loading of communication functions from DDL library failed.");
    Text(3, 1, "Communication interface can not be created (WinPcap).");
    Text(3, 2, "Invalid network adapter IP address.");
    Text(3, 3, "No network adapter selected.");
    Text(3, 4, "Error of connection to the selected network adapter.");
    Text(3, 6, "Network scan error:");
    Text(3, 7, "Multiple identical IP");
    Text(3, 10, "No selected device.");
    Text(3, 14, "Connecting to the device:");
    Text(3, 15, "Offline mode");
    Text(3, 16, "Connection established");
    Text(3, 17, "Connection closed");
    Text(3, 20, "Communication error:");
    Text(3, 21, "Buffer for detection of registers supported by device can not be created (internal error).");
    Text(3, 22, "Buffer for registers supported by device can not be created (internal error).");
    Text(3, 23, "Buffer for monitored registers supported by device can not be created (internal error).");
    Text(3, 25, "Minimum value of parameter range can not be readed.");
    Text(3, 26, "Maximum value of parameter range can not be readed.");
    Text(3, 27, "Default value of one from the parameters can not be readed.");
    Text(3, 40, "Additional parameter Can not be inserted into monitoring table.");
    Text(3, 41, "List with fixed monitoring parameters can not be created.");
    // Group 4
    Control(4, 0, "TForm1", "IceTabSet_Hl", 0, TControl_Kind::Tab, {"Connections"});
    Control(4, 1, "TForm1", "IceTabSet_Hl", 1, TControl_Kind::Tab, {"Parameters"});
    Control(4, 2, "TForm1", "IceTabSet_Hl", 2, TControl_Kind::Tab, {"Oscilloscope"});
    Control(4, 3, "TForm1", "IceTabSet_Hl", 4, TControl_Kind::Tab, {"Production Settings"});
    Control(4, 4, "TForm1", "IceTabSet_Hl", 3, TControl_Kind::Tab, {"User Program"});
    Control(4, 7, "TForm1", "ToolButton_Layout", -1, TControl_Kind::Tool_Button, {"Layout"});
    Control(4, 8, "TForm1", "MenuItem_Load_Layout", -1, TControl_Kind::Menu_Item, {"Load Layout"});
    Control(4, 9, "TForm1", "MenuItem_Save_Layout", -1, TControl_Kind::Menu_Item, {"Save Layout"});
    Control(4, 10, "TForm1", "MenuItem_Default_Layout", -1, TControl_Kind::Menu_Item, {"Default Layout"});
    Control(4, 11, "TForm1", "MenuItem_AutoLoadSave_Layout_Okna", -1, TControl_Kind::Menu_Item,
            {"Auto Load/Save - Windows position"});
    Control(4, 12, "TForm1", "MenuItem_AutoLoadSave_Layout_Minitor", -1, TControl_Kind::Menu_Item,
            {"Auto Load/Save - Monitored values"});
    Control(4, 13, "TForm1", "MenuItem_AutoLoadSave_Layout_Osc", -1, TControl_Kind::Menu_Item,
            {"Auto Load/Save - Oscilloscope setting"});
    Control(4, 14, "TForm1", "MenuItem_AutoLoadSave_Layout_User_Prog", -1, TControl_Kind::Menu_Item,
            {"Auto Load/Save - User Program setting"});
    Control(4, 20, "TForm1", "ToolButton_Load_Param", -1, TControl_Kind::Tool_Button, {"Load parameters form file"});
    Control(4, 21, "TForm1", "ToolButton_Save_Param", -1, TControl_Kind::Tool_Button, {"Save parameters to file"});
    Control(4, 23, "TForm1", "ToolButton_Monitor", -1, TControl_Kind::Tool_Button, {"Monitoring"});
    Control(4, 24, "TForm1", "ToolButton_Messages", -1, TControl_Kind::Tool_Button, {"System Messages"});
    Control(4, 25, "TForm1", "ToolButton_Config", -1, TControl_Kind::Tool_Button, {"Global Parameters"});
    Control(4, 26, "TForm1", "ToolButton_Load_Save_Drive", -1, TControl_Kind::Tool_Button, {"Device memory"});
    Control(4, 27, "TForm1", "ToolButton_Refresh_Param", -1, TControl_Kind::Tool_Button, {"Refresh parameters"});
    Control(4, 28, "TForm1", "ToolButton_Externi_Osc", -1, TControl_Kind::Tool_Button, {"External Oscilloscope"});
    Control(4, 29, "TForm1", "ToolButton_Servis_Motion", -1, TControl_Kind::Tool_Button, {"Servis Motion"});
    Control(4, 30, "TForm1", "ToolButton_Externi_User_Prog", -1, TControl_Kind::Tool_Button, {"External User Program"});
    Control(4, 34, "TForm1", "MenuItem_Save_To_Card", -1, TControl_Kind::Menu_Item, {"Save to SD card"});
    Control(4, 35, "TForm1", "MenuItem_Load_From_Card", -1, TControl_Kind::Menu_Item, {"Load from SD card"});
    Control(4, 36, "TForm1", "MenuItem_Firmware", -1, TControl_Kind::Menu_Item, {"Upload firmware"});
    Control(4, 37, "TForm1", "MenuItem_Save_To_Flash", -1, TControl_Kind::Menu_Item, {"Save to internal memory"});
    Control(4, 38, "TForm1", "MenuItem_Load_From_Flash", -1, TControl_Kind::Menu_Item, {"Load from internal memory"});
    Control(4, 39, "TForm1", "MenuItem_Default", -1, TControl_Kind::Menu_Item, {"Factory default"});
    Control(4, 40, "TForm1", "Panel_Messages_Podklad", -1, TControl_Kind::Caption, {" System messages"});
    Control(4, 41, "TForm1", "PopUp_Clear", -1, TControl_Kind::Menu_Item, {"Clear"});
    Control(4, 42, "TForm1", "MenuItem_Restart", -1, TControl_Kind::Menu_Item, {"Restart drive"});
    Window(4, 50, "TForm_Global_Param", "Global Parameters");
    Control(4, 51, "TForm_Global_Param", "GroupBox_Komunikace", -1, TControl_Kind::Caption, {" Communication "});
    Control(4, 52, "TForm_Global_Param", "Label_Scan_TimeOut", -1, TControl_Kind::Caption, {"Timeout of bus scanning"});
    Control(4, 53, "TForm_Global_Param", "Label_Comm_TimeOut", -1, TControl_Kind::Caption,
            {"Timeout of communication"});
    Control(4, 54, "TForm_Global_Param", "Label_Monitor_Time", -1, TControl_Kind::Caption, {"Monitoring period"});
    Control(4, 55, "TForm_Global_Param", "GroupBox_Jazyky", -1, TControl_Kind::Caption, {" Application language "});
    Control(4, 56, "TForm_Global_Param", "BitBtn_Save", -1, TControl_Kind::Button, {"Save"});
    Control(4, 57, "TForm_Global_Param", "CheckBox_Past_Inupt_Param_Mode", -1, TControl_Kind::Caption,
            {"Fast input parameters mode"});
    Control(4, 58, "TForm_Global_Param", "GroupBox_Osc_Csv_Encoding", -1, TControl_Kind::Caption,
            {" Oscilloscope Data Export (*.csv) "});
    Control(4, 59, "TForm_Global_Param", "Label_Osc_Csv_Encoding", -1, TControl_Kind::Caption, {"File Encoding"});
    Control(4, 60, "TForm_Global_Param", "Label_Desetin_Real_Hodnot", -1, TControl_Kind::Caption,
            {"Floating point number dec.place"});
    Control(4, 61, "TForm_Global_Param", "CheckBox_Swap_Scan_IP", -1, TControl_Kind::Caption, {"Swap Scan Device IP"});
    Control(4, 62, "TForm_Global_Param", "CheckBox_Hide_Invalid_Net_Adapters", -1, TControl_Kind::Caption,
            {"Hide Invalid Network Adapters"});
    Control(4, 65, "TForm1", "Panel_Servis_Motion_Axis_1_Podklad", -1, TControl_Kind::Caption,
            {" Servis motions - Axis 1"});
    Control(4, 66, "TForm1", "Panel_Servis_Motion_Axis_2_Podklad", -1, TControl_Kind::Caption,
            {" Servis motions - Axis 2"});
    Control(4, 70, "TForm1", "GroupBox_Servis_Motion_Param_0_A0", -1, TControl_Kind::Caption, {" Parameters "});
    Control(4, 71, "TForm1", "Label17", -1, TControl_Kind::Caption, {"Motion type:"});
    Control(4, 72, "TForm1", "Label18", -1, TControl_Kind::Caption, {"Acc, Dec:"});
    Control(4, 73, "TForm1", "Label23", -1, TControl_Kind::Caption, {"Speed:"});
    Control(4, 74, "TForm1", "Label25", -1, TControl_Kind::Caption, {"Possition:"});
    Control(4, 75, "TForm1", "Label19", -1, TControl_Kind::Caption, {"rev/s^2"});
    Control(4, 76, "TForm1", "Label24", -1, TControl_Kind::Caption, {"rev/s"});
    Control(4, 77, "TForm1", "Label26", -1, TControl_Kind::Caption, {"rev"});
    // A combo box carries all its item texts; Designed_Items returns them in this order, while
    // Designed_Text returns an empty string for it.
    Control(4, 80, "TForm1", "ComboBox_Servis_Motion_Type_A0", -1, TControl_Kind::Combo_Box,
            {"Jog", "Continual speed", "Relative positioning", "Absolute positioning", "Speed cycling",
             "Position cycling", "Gear"});
    Control(4, 81, "TForm1", "GroupBox_Servis_Motion_Tlacitka_0_A0", -1, TControl_Kind::Caption, {" Control "});
    Control(4, 82, "TForm1", "BitBtnServis_Motion_Start_Pos_A0", -1, TControl_Kind::Button, {"  Start"});
    Control(4, 83, "TForm1", "BitBtnServis_Motion_Start_Neg_A0", -1, TControl_Kind::Button, {"  Start"});
    Control(4, 84, "TForm1", "BitBtnServis_Motion_Stop_0_A0", -1, TControl_Kind::Button, {"   Stop"});
    Control(4, 90, "TForm1", "Label21", -1, TControl_Kind::Caption, {"Delay:"});
    Control(4, 91, "TForm1", "Label37", -1, TControl_Kind::Caption, {"Time:"});
    Control(4, 92, "TForm1", "Label27", -1, TControl_Kind::Caption, {"s"});
    Control(4, 93, "TForm1", "Label30", -1, TControl_Kind::Caption, {"Possition 2:"});
    Control(4, 94, "TForm1", "Label28", -1, TControl_Kind::Caption, {"Time 2:"});
    Control(4, 95, "TForm1", "Label39", -1, TControl_Kind::Caption, {"Speed 2:"});
    Control(4, 96, "TForm1", "Label45", -1, TControl_Kind::Caption, {"Gear In:"});
    Control(4, 97, "TForm1", "Label46", -1, TControl_Kind::Caption, {"inc"});
    Control(4, 98, "TForm1", "Label47", -1, TControl_Kind::Caption, {"Gear Out:"});
    Control(4, 99, "TForm1", "Label49", -1, TControl_Kind::Caption, {"Gear Ramp:"});
    Control(4, 100, "TForm1", "Label50", -1, TControl_Kind::Caption, {"inc/tick"});
    Control(4, 101, "TForm1", "Label51", -1, TControl_Kind::Caption, {"Source Axis:"});
    Control(4, 102, "TForm1", "Label53", -1, TControl_Kind::Caption, {"Source Position:"});
    Text(4, 110, "Select Directory");
    Control(4, 111, "TForm_Global_Param", "GroupBox_Adresare", -1, TControl_Kind::Caption, {" Directories "});
    Control(4, 112, "TForm_Global_Param", "Label_Adresar_Parametry", -1, TControl_Kind::Caption, {"Parameters"});
    Control(4, 113, "TForm_Global_Param", "Label_Adresar_OSC_Zaznamy", -1, TControl_Kind::Caption, {"Oscilloscope"});
    Control(4, 114, "TForm_Global_Param", "Label_Adresar_Firmware", -1, TControl_Kind::Caption, {"Firmware"});
    Control(4, 115, "TForm_Global_Param", "Label_Adresar_Rozlozeni", -1, TControl_Kind::Caption, {"Layout"});
    Control(4, 116, "TForm_Global_Param", "Label_User_Prog", -1, TControl_Kind::Caption, {"User Program"});
    // Group 5
    Control(5, 0, "TForm1", "BitBtn_Ukonceni_Komunikace", -1, TControl_Kind::Button, {"Disconnect"});
    Control(5, 1, "TForm1", "StaticText_Net_Adaptery", -1, TControl_Kind::Caption, {"Network Adapters"});
    Control(5, 2, "TForm1", "BitBtn_Update_Adapteru", -1, TControl_Kind::Button, {"Update"});
    Control(5, 3, "TForm1", "BitBtn_Offline_Rezim", -1, TControl_Kind::Button, {"Offline Mode"});
    Control(5, 4, "TForm1", "BitBtn_Vyber_Adapteru", -1, TControl_Kind::Button, {"Select"});
    Text(5, 10, "Name");
    Text(5, 11, "IP Address");
    Text(5, 12, "MAC Address");
    Text(5, 13, "Support");
    Text(5, 14, "Description");
    Control(5, 21, "TForm1", "StaticText_Seznam_zarizeni", -1, TControl_Kind::Caption, {"Devices on BUS"});
    Control(5, 22, "TForm1", "BitBtn_Scan_Zarizeni_na_Sbernici", -1, TControl_Kind::Button, {"Scan"});
    Control(5, 23, "TForm1", "BitBtn_Pripojeni_k_Zarizeni", -1, TControl_Kind::Button, {"Connect"});
    Text(5, 30, "IP Address");
    Text(5, 31, "Type");
    Text(5, 32, "ID");
    Text(5, 33, "Drive Name (Ax.1)");
    Text(5, 34, "Drive Name (Ax.2)");
    Text(5, 35, "Firmware");
    Text(5, 36, "Status");
    Text(5, 37, "MAC Address");
    Control(5, 100, "TForm1", "IceTabSet_User_Prog", 0, TControl_Kind::Tab, {"Control"});
    Control(5, 101, "TForm1", "IceTabSet_User_Prog", 1, TControl_Kind::Tab, {"Messages"});
    Control(5, 110, "TForm1", "GroupBox_User_Prog_File", -1, TControl_Kind::Caption, {" File with program "});
    Control(5, 111, "TForm1", "BitBtn_Upser_Prog_Write_To_Dev", -1, TControl_Kind::Button, {"Upload"});
    Control(5, 112, "TForm1", "BitBtn_Upser_Prog_Save_To_Flash", -1, TControl_Kind::Button, {"Save to Memory"});
    Control(5, 113, "TForm1", "BitBtn_Upser_Prog_Write_Empty_To_Dev", -1, TControl_Kind::Button, {"Upload empty"});
    Control(5, 120, "TForm1", "GroupBox_User_Prog_Control", -1, TControl_Kind::Caption, {" Control "});
    Control(5, 121, "TForm1", "BitBtn_Upser_Prog_Start", -1, TControl_Kind::Button, {"Start"});
    Control(5, 122, "TForm1", "BitBtn_Upser_Prog_Pause", -1, TControl_Kind::Button, {"Pause"});
    Control(5, 123, "TForm1", "BitBtn_Upser_Prog_Restart", -1, TControl_Kind::Button, {"Restart"});
    Text(5, 127, "File with the user program");
    Text(5, 128, "User program");
    Text(5, 129, "Autostart");
    Text(5, 130, "Program running");
    Text(5, 131, "Program paused");
    Text(5, 132, "Debugging mode");
    Text(5, 133, "Program error");
    Text(5, 135, "Program not loaded");
    Text(5, 136, "Program loaded");
    Text(5, 140, "Unknown status");
    Text(5, 155, "CHECKSUM");
    Text(5, 162, "FILE NOT FOUND");
    Text(5, 163, "FILE READ ERROR");
    Text(5, 164, "EXCEPTION");
    Text(5, 168, "END OF MAIN");
    Text(5, 170, "File with the user program not exists.");
    Text(5, 171, "Uploading user program from the file");
    Text(5, 172, "Uploading error:");
    Text(5, 173, "Uploading completed");
    Text(5, 174, "Uploading empty user program");
    Text(5, 175, "Saving error:");
    Control(5, 180, "TForm1", "GroupBox_User_Prog_Messages", -1, TControl_Kind::Caption, {" Control "});
    Control(5, 181, "TForm1", "SpeedButton_User_Prog_Msg_AutoScroll", -1, TControl_Kind::Button, {"AutoScroll"});
    Control(5, 182, "TForm1", "SpeedButton_User_Prog_Msg_Reload", -1, TControl_Kind::Button, {"Reload"});
    Control(5, 183, "TForm1", "SpeedButton_User_Prog_Msg_Clear", -1, TControl_Kind::Button, {"Clear"});
    Control(5, 184, "TForm1", "SpeedButton_User_Prog_Msg_Copy_Select", -1, TControl_Kind::Button, {"Copy Select."});
    Control(5, 185, "TForm1", "SpeedButton_User_Prog_Msg_Copy_All", -1, TControl_Kind::Button, {"Copy All"});
    // Group 6
    Control(6, 0, "TForm1", "Panel_Zahlavi_Tabulky_Param", -1, TControl_Kind::Caption, {" Parameters"});
    // Vyber_Registru uses 6,10, 6,13 and 6,14 as its list's column titles, and 6,30 and 6,32 as
    // its basic panel's caption and "All" item.
    Text(6, 10, "Name");
    Text(6, 11, "Value Ax.1");
    Text(6, 12, "Value Ax.2");
    Text(6, 13, "Unit");
    Text(6, 14, "Description");
    Text(6, 15, "Value");
    Text(6, 30, "Basic groups");
    Text(6, 31, "User groups");
    Text(6, 32, "All groups");
    Text(6, 33, "Incorrect Parameters");
    Text(6, 39, "Drive Info");
    Control(6, 40, "TForm1", "Label_Popis_Servo_Type", -1, TControl_Kind::Caption, {"Servo type:"});
    Control(6, 41, "TForm1", "Label_Popis_HW_Version", -1, TControl_Kind::Caption, {"HW version:"});
    Control(6, 42, "TForm1", "Label_Popis_Serial_Number", -1, TControl_Kind::Caption, {"Serial number:"});
    Control(6, 43, "TForm1", "Label_Popis_User_Code", -1, TControl_Kind::Caption, {"User code:"});
    Control(6, 44, "TForm1", "Label_Popis_FW_Version", -1, TControl_Kind::Caption, {"Firmware version:"});
    Control(6, 45, "TForm1", "Label_Popis_FW_Build", -1, TControl_Kind::Caption, {"Firmware build:"});
    Control(6, 50, "TForm1", "Panel_Monitor_1_Podklad", -1, TControl_Kind::Caption, {" Monitored values - Axis 1"});
    Control(6, 51, "TForm1", "Panel_Monitor_2_Podklad", -1, TControl_Kind::Caption, {" Monitored values - Axis 2"});
    // These A1 buttons are the only tool-button entries of the monitor panels; the parameter page
    // sets the A2 buttons' hints from them by name.
    Control(6, 60, "TForm1", "ToolButton_Add_Param_A1", -1, TControl_Kind::Tool_Button, {"Add Parameters..."});
    Control(6, 61, "TForm1", "ToolButton_Delete_Param_A1", -1, TControl_Kind::Tool_Button, {"Delete"});
    Control(6, 62, "TForm1", "ToolButton_Select_All_Param_A1", -1, TControl_Kind::Tool_Button, {"Select All"});
    Control(6, 63, "TForm1", "ToolButton_Move_Down_Param_A1", -1, TControl_Kind::Tool_Button, {"Move Down"});
    Control(6, 64, "TForm1", "ToolButton_Move_Up_Param_A1", -1, TControl_Kind::Tool_Button, {"Move Up"});
    Control(6, 65, "TForm1", "Label_Popis_Minitor_Poloha_A0", -1, TControl_Kind::Caption, {"Position:"});
    Control(6, 66, "TForm1", "Label_Popis_Minitor_Poloha_Otacky_A0", -1, TControl_Kind::Caption,
            {"Position - revolutions:"});
    Control(6, 67, "TForm1", "Label_Popis_Minitor_Poloha_Uhel_A0", -1, TControl_Kind::Caption, {"Position - angle:"});
    Control(6, 68, "TForm1", "Label_Popis_Minitor_Rychlost_A0", -1, TControl_Kind::Caption, {"Speed:"});
    Control(6, 69, "TForm1", "Label_Popis_Minitor_Proud_A0", -1, TControl_Kind::Caption, {"Current:"});
    Control(6, 70, "TForm1", "Label_Popis_Minitor_Rychlost_Jednotka_A0", -1, TControl_Kind::Caption, {"rpm"});
    Control(6, 71, "TForm1", "SpeedButton_Error_Reset_A0", -1, TControl_Kind::Button, {"Reset"});
    Control(6, 72, "TForm1", "Label_Popis_Monitor_Mode_A0", -1, TControl_Kind::Caption, {"Mode:"});
    // The picker's title; Vyber_Registru shows it through Lang_Text(6, 80).
    Window(6, 80, "TForm_Vyber_Registru", "Register selection");
    Control(6, 81, "TForm_Vyber_Registru", "GroupBox_Maska_Jmena", -1, TControl_Kind::Caption, {" Name mask "});
    Control(6, 85, "TForm_Vyber_Registru", "GroupBox_Osa_1", -1, TControl_Kind::Caption, {" Axis 1 "});
    Control(6, 86, "TForm_Vyber_Registru", "GroupBox_Osa_2", -1, TControl_Kind::Caption, {" Axis 2 "});
    // Only the first insert button is numbered; the second gets its designed text from a by_key
    // entry further down.
    Control(6, 87, "TForm_Vyber_Registru", "BitBtn_Vlozeni_Param_Osa_1", -1, TControl_Kind::Button, {"Insert"});
    // These three names match actions of the parameter page's shared context menu; the menu's
    // other three actions have designed texts only through the copies at the end.
    Control(6, 100, "TForm1", "MenuItem_Param_Add_Monitoring", -1, TControl_Kind::Menu_Item, {"Add To Monitor"});
    Control(6, 101, "TForm1", "MenuItem_Param_Add_Osc_Channel", -1, TControl_Kind::Menu_Item, {"Add To Osc.Channel"});
    Control(6, 102, "TForm1", "MenuItem_Param_Add_Osc_Trigger", -1, TControl_Kind::Menu_Item, {"Add To Osc.Trigger"});
    Text(6, 110, "Range");
    // Group 7
    Control(7, 0, "TForm1", "IceTabSet_Osc_Nastaveni", 0, TControl_Kind::Tab, {"Settings"});
    // Item 7,1 is tab 5, while tabs 1 to 4 of the same tab set are items 7,25 to 7,28.
    Control(7, 1, "TForm1", "IceTabSet_Osc_Nastaveni", 5, TControl_Kind::Tab, {"Files"});
    Control(7, 3, "TForm1", "GroupBox_Time_Base", -1, TControl_Kind::Caption, {" Time Base "});
    Control(7, 4, "TForm1", "GroupBox_Record", -1, TControl_Kind::Caption, {" Recording "});
    Control(7, 5, "TForm1", "BitBtn_Osc_Start_Record", -1, TControl_Kind::Button, {" Record"});
    Control(7, 6, "TForm1", "BitBtn_Osc_Stop_Record", -1, TControl_Kind::Button, {"   Stop"});
    Control(7, 7, "TForm1", "GroupBox_Load_Save", -1, TControl_Kind::Caption, {" Open && Save "});
    Control(7, 8, "TForm1", "BitBtn_Osc_Open_Osc_File", -1, TControl_Kind::Button, {"   Open  "});
    Control(7, 9, "TForm1", "BitBtn_Osc_Save_Osc_File", -1, TControl_Kind::Button, {"   Save  "});
    Control(7, 10, "TForm1", "GroupBox_Export", -1, TControl_Kind::Caption, {" Export "});
    Control(7, 11, "TForm1", "BitBtn_Osc_Export_Osc_File_as_CSV", -1, TControl_Kind::Button, {"Save (*.csv)"});
    Text(7, 15, "This operation leads to oscilloscope data loss.\\~\\~Continue anyway ?");
    Text(7, 16, "Not enabled oscilloscope channels for recording.");
    Text(7, 17, "Some enabled oscilloscope channels includes an unsupported parameter.");
    Text(7, 18, "Enabled oscilloscope trigger includes an unsupported parameter.");
    Text(7, 19, "Data Continuity Error !");
    Text(7, 22, "Recording Ready");
    Text(7, 23, "Waiting to Trigger");
    Text(7, 24, "Recording");
    Control(7, 25, "TForm1", "IceTabSet_Osc_Nastaveni", 1, TControl_Kind::Tab, {"Channels"});
    Control(7, 26, "TForm1", "IceTabSet_Osc_Nastaveni", 2, TControl_Kind::Tab, {"Trigger"});
    Control(7, 27, "TForm1", "IceTabSet_Osc_Nastaveni", 3, TControl_Kind::Tab, {"Y  Axis"});
    Control(7, 28, "TForm1", "IceTabSet_Osc_Nastaveni", 4, TControl_Kind::Tab, {"Crosshair"});
    // The same English text may appear under several items, e.g. "Enable" at 7,30 and 7,60; each
    // is a separate table entry.
    Text(7, 30, "Enable");
    Text(7, 31, "A");
    Text(7, 32, "Name");
    Text(7, 33, "Unit");
    Text(7, 34, "Scale");
    Text(7, 35, "Visible");
    Text(7, 36, "Color");
    Text(7, 37, "Y Axis");
    Text(7, 38, "Line Style");
    Text(7, 40, "Additional parameter can not be inserted into oscilloscope channels table.");
    Text(7, 41, "Can not enable recording another parameter.");
    Text(7, 42, "Error writing oscilloscope channels configuration.");
    Text(7, 50, "1st Left");
    Text(7, 51, "1st Right");
    Text(7, 52, "2nd Left");
    Text(7, 53, "2nd Right");
    Text(7, 60, "Enable");
    Text(7, 61, "A");
    Text(7, 62, "Name");
    Text(7, 63, "Unit");
    Text(7, 64, "Edge");
    Text(7, 65, "Value");
    Text(7, 66, "Pretrigger[%]");
    Text(7, 70, "Additional parameter can not be inserted into oscilloscope trigger table.");
    Text(7, 71, "Error writing oscilloscope trigger configuration.");
    Text(7, 80, "Rising");
    Text(7, 81, "Falling");
    Control(7, 85, "TForm1", "Label_Time_Source", -1, TControl_Kind::Caption, {"Time Source:"});
    Control(7, 86, "TForm1", "Label_Number_Periods", -1, TControl_Kind::Caption, {"Number Periods:"});
    Control(7, 87, "TForm1", "Label_Sample_Time", -1, TControl_Kind::Caption, {"Sample Time:"});
    Control(7, 88, "TForm1", "ComboBox_Time_Source", -1, TControl_Kind::Combo_Box, {"Internal Timer", "EtherCAT"});
    Control(7, 89, "TForm1", "Label_Record_Mode", -1, TControl_Kind::Caption, {"Record Mode:"});
    Control(7, 90, "TForm1", "Label_Number_Samples", -1, TControl_Kind::Caption, {"Number Samples:"});
    Control(7, 91, "TForm1", "Label_Record_Time", -1, TControl_Kind::Caption, {"Record Time:"});
    Control(7, 92, "TForm1", "ComboBox_Record_Mode", -1, TControl_Kind::Combo_Box, {"Single", "Continual"});
    Control(7, 93, "TForm1", "Label_Continual_Mode_Len", -1, TControl_Kind::Caption, {"Continual Mode Window [%]:"});
    Text(7, 94, "Zoom back");
    Text(7, 95, "Zoom forward");
    Text(7, 96, "Whole record");
    Control(7, 97, "TForm1", "IceTabSet_Osc_Control", 0, TControl_Kind::Tab, {"Control"});
    Control(7, 98, "TForm1", "IceTabSet_Osc_Zoom", 0, TControl_Kind::Tab, {"Zoom"});
    // Group 8
    Text(8, 0, "Y Axis");
    Text(8, 1, "Caption");
    Text(8, 2, "Autorange");
    Text(8, 3, "Min");
    Text(8, 4, "Max");
    Text(8, 5, "Type");
    Text(8, 6, "Reverse");
    Text(8, 7, "Autohide");
    Text(8, 10, "Linear");
    Text(8, 11, "Log");
    Text(8, 12, "10EE");
    Text(8, 17, "Time [s]");
    Text(8, 18, "Sync [-]");
    Text(8, 20, "No.");
    Text(8, 21, "Visible");
    Text(8, 22, "Vis.Val.");
    Text(8, 23, "Y Axis");
    Text(8, 24, "Snap");
    Text(8, 25, "Curve Name");
    Text(8, 26, "Time [s]");
    Text(8, 27, "Value [?]");
    Text(8, 28, "Selected axis is not currently visible.");
    Text(8, 30, "Maximum");
    Text(8, 31, "Minimum");
    Text(8, 32, "Average");
    Text(8, 33, "RMS");
    Control(8, 35, "TForm1", "GroupBox_Measure", -1, TControl_Kind::Caption, {" Measure "});
    Text(8, 36, "Time 1 - Time 2");
    Text(8, 37, "Value 1 - Value 2");
    Control(8, 38, "TForm1", "GroupBox_Measure_Range", -1, TControl_Kind::Caption, {" Measure on Crosshairs Range "});
    Control(8, 39, "TForm1", "BitBtn_Measure_Ex_Calculate", -1, TControl_Kind::Button, {"Calculate"});
    Window(8, 40, "TForm_Osc_Line_Point", "Line & Points");
    Control(8, 41, "TForm_Osc_Line_Point", "GroupBox1", -1, TControl_Kind::Caption, {" Line "});
    Control(8, 42, "TForm_Osc_Line_Point", "CheckBox_Line_Visible", -1, TControl_Kind::Caption, {"Visible"});
    Control(8, 43, "TForm_Osc_Line_Point", "Label1", -1, TControl_Kind::Caption, {"Style"});
    Control(8, 44, "TForm_Osc_Line_Point", "Label2", -1, TControl_Kind::Caption, {"Color"});
    Control(8, 45, "TForm_Osc_Line_Point", "Label3", -1, TControl_Kind::Caption, {"Width"});
    Control(8, 46, "TForm_Osc_Line_Point", "GroupBox2", -1, TControl_Kind::Caption, {" Points "});
    Control(8, 47, "TForm_Osc_Line_Point", "CheckBox_Point_Visible", -1, TControl_Kind::Caption, {"Visible"});
    Control(8, 48, "TForm_Osc_Line_Point", "Label4", -1, TControl_Kind::Caption, {"Symbol"});
    Control(8, 49, "TForm_Osc_Line_Point", "Label5", -1, TControl_Kind::Caption, {"Color"});
    Control(8, 50, "TForm_Osc_Line_Point", "Label6", -1, TControl_Kind::Caption, {"Size"});
    Control(8, 51, "TForm_Osc_Line_Point", "Label7", -1, TControl_Kind::Caption, {"Border Color"});
    Control(8, 52, "TForm_Osc_Line_Point", "Label8", -1, TControl_Kind::Caption, {"Border Width"});
    Text(8, 60, "Osc_KRV");
    Text(8, 65, "Save oscilloscope record");
    Text(8, 66, "Empty oscilloscope record.");
    Text(8, 67, "File with the poscilloscope record");
    Text(8, 68, "Export oscilloscope record");
    Text(8, 79, "Oscilloscope memory size [Int32]:");
    Text(8, 80, "Saving oscilloscope record into the file");
    Text(8, 81, "Reading oscilloscope record from the file");
    Text(8, 82, "Exporting oscilloscope record into the file");
    Text(8, 91, "File for oscilloscope record can not be created.");
    Text(8, 92, "File with the oscilloscope record can not be read.");
    Text(8, 93, "Oscilloscope record header is missing or not valid.");
    Text(8, 94, "Oscilloscope memory size in the file is not valid.");
    Text(8, 95, "Oscilloscope ring state in the file does not fit its memory.");
    Text(8, 96, "File with the oscilloscope record holds a row that is not valid.");
    Text(8, 97, "File with the oscilloscope record holds a sample value that is not a whole number.");
    Text(8, 98, "File with the oscilloscope record does not hold the whole memory.");
    Text(8, 99, "Recorded channels of the file do not match its words per sample.");
    // Group 9
    Text(9, 0, "Serial Number");
    Control(9, 1, "TForm1", "GroupBox5", -1, TControl_Kind::Caption, {" Actual "});
    Control(9, 2, "TForm1", "GroupBox7", -1, TControl_Kind::Caption, {" Parameters "});
    Control(9, 3, "TForm1", "Label22", -1, TControl_Kind::Caption, {"Serial number:"});
    Control(9, 4, "TForm1", "Label10", -1, TControl_Kind::Caption, {"ASCII:"});
    Control(9, 5, "TForm1", "Label13", -1, TControl_Kind::Caption, {"Code:"});
    Control(9, 10, "TForm1", "BitBtn_Prod_Settings_Serial_Number", -1, TControl_Kind::Button, {" Write"});
    Text(9, 11, "Error of writing serial number.");
    Text(9, 15, "User Code");
    Control(9, 16, "TForm1", "Label15", -1, TControl_Kind::Caption, {"User code:"});
    Text(9, 17, "Error of writing user code.");
    Text(9, 90, "Save serial number to device");
    Text(9, 91, "Serial number:");
    Text(9, 92, "Save user code to device");
    Text(9, 93, "User code:");
    Text(9, 161, "Current");
    Text(9, 162, "Speed");
    Text(9, 163, "Position (Fieldbus)");
    Text(9, 166, "Speed - Profile Generator");
    Text(9, 167, "Position - Profile Generator");
    Text(9, 169, "Current - Fieldbus");
    Text(9, 170, "Speed - Fieldbus");
    // Group 10
    Text(10, 6, "No Error");
    Text(10, 7, "Ready - Enabled");
    Text(10, 8, "Ready - No SW Enable");
    Text(10, 9, "Ready - No HW Enable");
    // Items 10,10 to 10,41 name error bits 0 to 31 in order, the item being 10 plus the bit.
    Text(10, 10, "Error - bit0");
    Text(10, 11, "Error - bit1");
    Text(10, 12, "Error - bit2");
    Text(10, 13, "Error - bit3");
    Text(10, 14, "Error - bit4");
    Text(10, 15, "Error - bit5");
    Text(10, 16, "Holding brake error");
    Text(10, 17, "Error - bit7");
    Text(10, 18, "Error - bit8");
    Text(10, 19, "Module over temperature");
    Text(10, 20, "Error - bit10");
    Text(10, 21, "Power module over temperature");
    Text(10, 22, "Feedback error");
    Text(10, 23, "Error - bit13");
    Text(10, 24, "Error - bit14");
    Text(10, 25, "Position error");
    Text(10, 26, "Error - bit16");
    Text(10, 27, "Fieldbus error");
    Text(10, 28, "Error - bit18");
    Text(10, 29, "Error - bit19");
    Text(10, 30, "Error - bit20");
    Text(10, 31, "Over current");
    Text(10, 32, "Error - bit22");
    Text(10, 33, "Error - bit23");
    Text(10, 34, "Error - bit24");
    Text(10, 35, "Error - bit25");
    Text(10, 36, "Error - bit26");
    Text(10, 37, "Parameters error");
    Text(10, 38, "Error - bit28");
    Text(10, 39, "Error - bit29");
    Text(10, 40, "Error - bit30");
    // The loop below adds a detail item 42 + 8·i + j for bit i from 0 to 31 and detail bit j from
    // 0 to 7, so items 42 to 297 follow bit31 without a gap; e.g. i = 3, j = 5 gives item 71 with
    // "   - bit03- extbit05". The bit is written as two decimal digits and the detail bit as two
    // upper-case hex digits, which for j below 8 read the same as decimal.
    Text(10, 41, "Error - bit31");

    // Group 10: one text per detail bit j of error bit i.
    for (int i = 0; i < 32; ++i)
      for (int j = 0; j < 8; ++j)
        c_.definitions.push_back({10,
                                  42 + 8 * i + j,
                                  false,
                                  QStringLiteral("   - bit") + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')) +
                                      QStringLiteral("- extbit") +
                                      QStringLiteral("%1").arg(j, 2, 16, QLatin1Char('0')).toUpper(),
                                  {}});

    // The register picker's second insert button takes the first one's caption.
    TText_Control insert_2{QStringLiteral("TForm_Vyber_Registru"),
                           QStringLiteral("BitBtn_Vlozeni_Param_Osa_2"),
                           -1,
                           TControl_Kind::Button,
                           {QStringLiteral("Insert")}};
    // This entry has no group or item, so Define_Texts never passes it to the table; only the
    // lookups see it, and they give the second insert button its designed text.
    c_.by_key.insert(Control_Key(insert_2.window, insert_2.name, insert_2.tab), insert_2);

    // Twins of the main window.
    Copy("Panel_Status_SW_Enable_A0", "Panel_Status_SW_Enable_A1", TControl_Kind::Caption);
    Copy("SpeedButton_Status_Disable_A0", "SpeedButton_Status_Disable_A1", TControl_Kind::Button);
    Copy("SpeedButton_Status_Enable_A0", "SpeedButton_Status_Enable_A1", TControl_Kind::Button);
    Copy("Label24", "Label40", TControl_Kind::Caption);
    Copy("GroupBox_Servis_Motion_Tlacitka_0_A0", "GroupBox_Servis_Motion_Tlacitka_1_A0", TControl_Kind::Caption);
    Copy("BitBtnServis_Motion_Start_Pos_A0", "BitBtnServis_Motion_Start_Cyc_A0", TControl_Kind::Button);
    Copy("BitBtnServis_Motion_Stop_0_A0", "BitBtnServis_Motion_Stop_1_A0", TControl_Kind::Button);
    Copy("Label27", "Label29", TControl_Kind::Caption);
    // One source may feed several targets: Label27 goes to Label29, Label38, Label34 and Label35.
    Copy("Label27", "Label38", TControl_Kind::Caption);
    Copy("Label26", "Label31", TControl_Kind::Caption);
    Copy("Label46", "Label48", TControl_Kind::Caption);
    Copy("BitBtnServis_Motion_Start_Pos_A0", "BitBtnServis_Motion_Start_Gear_A0", TControl_Kind::Button);
    Copy("GroupBox_Servis_Motion_Param_0_A0", "GroupBox_Servis_Motion_Param_0_A1", TControl_Kind::Caption);
    // These are TForm1 labels; they share their names, but not their keys, with the labels of
    // TForm_Osc_Line_Point.
    Copy("Label17", "Label1", TControl_Kind::Caption);
    Copy("Label18", "Label2", TControl_Kind::Caption);
    Copy("Label23", "Label4", TControl_Kind::Caption);
    Copy("Label25", "Label7", TControl_Kind::Caption);
    Copy("Label19", "Label3", TControl_Kind::Caption);
    Copy("Label24", "Label6", TControl_Kind::Caption);
    Copy("Label26", "Label9", TControl_Kind::Caption);
    Copy("ComboBox_Servis_Motion_Type_A0", "ComboBox_Servis_Motion_Type_A1", TControl_Kind::Combo_Box);
    Copy("GroupBox_Servis_Motion_Tlacitka_0_A0", "GroupBox_Servis_Motion_Tlacitka_0_A1", TControl_Kind::Caption);
    // Reads GroupBox_Servis_Motion_Tlacitka_1_A0, which exists only as the target of an earlier
    // copy.
    Copy("GroupBox_Servis_Motion_Tlacitka_1_A0", "GroupBox_Servis_Motion_Tlacitka_1_A1", TControl_Kind::Caption);
    Copy("BitBtnServis_Motion_Start_Pos_A0", "BitBtnServis_Motion_Start_Pos_A1", TControl_Kind::Button);
    Copy("BitBtnServis_Motion_Start_Neg_A0", "BitBtnServis_Motion_Start_Neg_A1", TControl_Kind::Button);
    Copy("BitBtnServis_Motion_Start_Pos_A0", "BitBtnServis_Motion_Start_Cyc_A1", TControl_Kind::Button);
    // BitBtnServis_Motion_Start_Gear_A0 comes from an earlier copy of Start_Pos_A0, so this target
    // gets that same text.
    Copy("BitBtnServis_Motion_Start_Gear_A0", "BitBtnServis_Motion_Start_Gear_A1", TControl_Kind::Button);
    Copy("BitBtnServis_Motion_Stop_0_A0", "BitBtnServis_Motion_Stop_0_A1", TControl_Kind::Button);
    Copy("BitBtnServis_Motion_Stop_0_A0", "BitBtnServis_Motion_Stop_1_A1", TControl_Kind::Button);
    Copy("Label21", "Label14", TControl_Kind::Caption);
    Copy("Label28", "Label32", TControl_Kind::Caption);
    Copy("Label27", "Label34", TControl_Kind::Caption);
    Copy("Label27", "Label35", TControl_Kind::Caption);
    Copy("Label30", "Label33", TControl_Kind::Caption);
    Copy("Label26", "Label36", TControl_Kind::Caption);
    Copy("Label39", "Label41", TControl_Kind::Caption);
    Copy("Label24", "Label42", TControl_Kind::Caption);
    Copy("Label28", "Label43", TControl_Kind::Caption);
    // Label29 holds Label27's text through the earlier copy, so Label44 gets that text as well.
    Copy("Label29", "Label44", TControl_Kind::Caption);
    Copy("Label45", "Label52", TControl_Kind::Caption);
    Copy("Label46", "Label56", TControl_Kind::Caption);
    Copy("Label46", "Label57", TControl_Kind::Caption);
    Copy("Label47", "Label54", TControl_Kind::Caption);
    Copy("Label49", "Label55", TControl_Kind::Caption);
    Copy("Label50", "Label58", TControl_Kind::Caption);
    Copy("Label51", "Label59", TControl_Kind::Caption);
    Copy("Label53", "Label60", TControl_Kind::Caption);
    // These targets are actions of the parameter page's context menu, and only these copies give
    // them designed texts.
    Copy("MenuItem_Param_Add_Osc_Channel", "MenuItem_Monitor_Add_Osc_Channel", TControl_Kind::Menu_Item);
    Copy("MenuItem_Param_Add_Osc_Trigger", "MenuItem_Monitor_Add_Osc_Trigger", TControl_Kind::Menu_Item);
    Copy("MenuItem_Param_Add_Osc_Trigger", "MenuItem_Osc_Channel_Add_Osc_Trigger", TControl_Kind::Menu_Item);
    Copy("GroupBox5", "GroupBox6", TControl_Kind::Caption);
    Copy("GroupBox7", "GroupBox8", TControl_Kind::Caption);
    Copy("Label10", "Label16", TControl_Kind::Caption);
    Copy("Label13", "Label20", TControl_Kind::Caption);
    Copy("BitBtn_Prod_Settings_Serial_Number", "BitBtn_Prod_Settings_User_Code", TControl_Kind::Button);
  }

 private:
  TCatalogue& c_;
};

// The function-local static is built once, on the first call from any function below, and C++
// makes that first initialisation thread-safe; every later call returns the same object until the
// program ends.
const TCatalogue& Catalogue() {
  // The lambda fills a local catalogue and returns it, so the static is complete before any caller
  // can see it.
  static const TCatalogue catalogue = [] {
    TCatalogue c;
    TCatalogue_Builder(c).Build();
    return c;
  }();
  return catalogue;
}

}  // namespace

// Definitions go to the table in build order, and the copies follow in their own order, so a copy
// whose source is itself a copy target comes after the copy that fills that source.
void Define_Texts(TLanguage_Text_Table& table) {
  const TCatalogue& c = Catalogue();
  for (const TDefinition& d : c.definitions) {
    // is_control picks the call; the definition's other field is empty.
    if (d.is_control)
      table.Def_Component_Text(d.group, d.item, d.control);
    else
      table.Def_Text(d.group, d.item, d.text);
  }
  for (const TText_Copy& copy : c.copies) table.Copy_Control_Text(copy.source, copy.target);
}

// A reference into the static catalogue, valid for the program's lifetime.
const std::vector<TText_Control_Entry>& Text_Control_Entries() { return Catalogue().controls; }

const std::vector<TText_Copy>& Text_Copies() { return Catalogue().copies; }

// Null when no entry has this window, name and tab; otherwise a pointer into the static hash,
// which is never changed after it is built and so stays valid.
const TText_Control* Find_Text_Control(const QString& window, const QString& name, int tab) {
  const TCatalogue& c = Catalogue();
  auto it = c.by_key.constFind(Control_Key(window, name, tab));
  return it == c.by_key.constEnd() ? nullptr : &*it;
}

QString Designed_Text(const QString& window, const QString& name, int tab) {
  const TText_Control* c = Find_Text_Control(window, name, tab);
  // value(0) gives an empty string when the designed list is empty, as for a copy whose source was
  // unknown; a combo box also gives an empty string, since its texts are items.
  return c && c->kind != TControl_Kind::Combo_Box ? c->designed.value(0) : QString();
}

QStringList Designed_Items(const QString& window, const QString& name) {
  // Looks only at tab -1 and returns the full list only for combo boxes; any other kind, or an
  // unknown name, gives an empty list.
  const TText_Control* c = Find_Text_Control(window, name, -1);
  return c && c->kind == TControl_Kind::Combo_Box ? c->designed : QStringList();
}
