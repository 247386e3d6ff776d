// The user-program page: the file with its "..." button, upload, upload
// empty and save to flash (jobs 12, 13, 14), start, pause and restart, the
// status and autostart panels, and on the Messages tab the list of the
// program's debug messages with its buttons.
//
// This object builds the page (Panel_Podklad_User_Program, which the external
// user-program window may hold) into its tab sheet, wires its controls at
// start-up and refreshes them on every tick of the refresh timer. Only when
// the gate (ToolButton_Externi_User_Prog, hidden for device types 1 and 2) is
// not hidden does a tick do anything.
#pragma once

#include <QHeaderView>
#include <QObject>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

#include "Comm_Progress_Thread.h"
#include "User_Prog_Funkce.h"
#include "User_Prog_ODS_Funkce.h"

class QLineEdit;
class QPushButton;
class QTableView;
class TIceTabSet;
class TPageControlEx;
class TPanel;
class TTabSheet;

// Paints a message cell: light orange when selected, white otherwise; the
// text in the column's colour (maroon, blue, black) and alignment.
class TODS_Message_Delegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The message column wraps within its width: a long message takes as many
  // lines as it needs; the other columns take one.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  static constexpr int Text_Margin = 3;
  static int Flags(int column) { return column == 2 ? Qt::TextWrapAnywhere : Qt::TextSingleLine; }
};

// The list's header: a vertical gradient from #B6B6B6 to #F0F0F0, a white
// line 2 pixels wide at the right of every column but the last, a #B4B4B4
// line along the bottom, the title bold.
class TODS_Message_Header : public QHeaderView {
  Q_OBJECT
 public:
  explicit TODS_Message_Header(QWidget* parent = nullptr);

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

class TUser_Prog_Page : public QObject {
  Q_OBJECT
 public:
  // Builds the page into the (empty) sheet.
  TUser_Prog_Page(QWidget* sheet, QWidget* gate);

  // Start-up: the message list, tab 0, the auto-scroll flag from its button,
  // and the buttons wired; the uploads and flash jobs run in run_job.
  void Init_User_Prog(std::function<bool(const T_Job&)> run_job);
  // Shut-down: the list emptied.
  void Free_User_Prog();
  // One refresh tick: messages, panels (repainted only on a change), buttons.
  void User_Prog_Status_Tick();

  // The buttons' actions.
  void Choose_User_Program_File();
  void Copy_Selected_User_Prog_Messages();
  void Copy_All_User_Prog_Messages();
  void Reload_User_Prog_Messages() { reader_.Reload(); }
  void Clear_User_Prog_Messages() { model_.Clear(); }

  // The whole page, the file edit and the two status panels.
  TPanel* Panel() const { return panel_; }
  QLineEdit* File_Edit() const { return file_edit_; }
  TPanel* Status_Panel() const { return status_panel_; }
  TPanel* Autostart_Panel() const { return autostart_panel_; }

  TODS_Message_Model& Model() { return model_; }
  QTableView* List() const { return list_; }
  const TUser_Prog_Message_Reader& Reader() const { return reader_; }
  // How often each panel was repainted (tests).
  int Status_Repaints() const { return status_repaints_; }
  int Autostart_Repaints() const { return autostart_repaints_; }

 private:
  void Build(QWidget* sheet);
  void Paint_Panel(TPanel* panel, const QString& text, uint32_t background, uint32_t colour);

  QWidget* gate_;
  std::function<bool(const T_Job&)> run_job_;
  TPanel* panel_ = nullptr;
  TIceTabSet* tabs_ = nullptr;
  TPageControlEx* pages_ = nullptr;
  TTabSheet* prog_sheet_ = nullptr;
  QLineEdit* file_edit_ = nullptr;
  QPushButton* choose_file_ = nullptr;
  QPushButton* write_ = nullptr;
  QPushButton* save_to_flash_ = nullptr;
  QPushButton* write_empty_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* pause_ = nullptr;
  QPushButton* restart_ = nullptr;
  TPanel* status_panel_ = nullptr;
  TPanel* autostart_panel_ = nullptr;
  QPushButton* autoscroll_button_ = nullptr;
  QPushButton* reload_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* copy_selected_ = nullptr;
  QPushButton* copy_all_ = nullptr;
  QTableView* list_ = nullptr;
  TODS_Message_Model model_;
  TUser_Prog_Message_Reader reader_;
  bool autoscroll_ = false;
  std::optional<TUser_Prog_Status_View> shown_status_;
  std::optional<TAutostart_View> shown_autostart_;
  int status_repaints_ = 0;
  int autostart_repaints_ = 0;
};
