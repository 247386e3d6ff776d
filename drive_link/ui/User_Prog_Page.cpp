/*
 * Builds the user-program page into a tab sheet and runs it. A control tab holds the file, upload
 * and flash buttons, the start, pause and restart buttons and two status panels, and a messages
 * tab holds a message list with its buttons. Init_User_Prog must follow construction: it attaches
 * the model, header and delegate to the list, stores the job runner and connects every button.
 * Each User_Prog_Status_Tick pulls new messages from reader_ into model_ and computes the views of
 * the status and autostart panels and the buttons from the link context. It repaints a panel only
 * when its view's key changes. The delegate and header draw the list's cells and column titles.
 */
#include "User_Prog_Page.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "Def_Comm.h"
#include "Def_Textu.h"
#include "Designed_Controls.h"
#include "File_Dialogs.h"
#include "Fixni_Monitor.h"
#include "Funkce_Grafiky.h"
#include "Funkce_Jazyku.h"
#include "INI_Parametry.h"
#include "Link_Context.h"
#include "Pom_Funkce.h"
#include "User_Prog_Upload.h"
#include "Vcl_Controls.h"

namespace {

// Colours in the same packed form as Column_Colours, turned into QColor by Colour_From_TColor when
// painting.
constexpr uint32_t Selected_Fill = 0xBFD9FF;  // #FFD9BF
constexpr uint32_t Column_Colours[3] = {0x000080, 0xFF0000, 0x000000};  // maroon, blue, black
// Starting pixel widths of columns 0 to 2; the last column also stretches with the view, because
// the header stretches its last section.
constexpr int Column_Widths[3] = {105, 109, 1040};

}  // namespace

// ---- The list's look ------------------------------------------------------------------------

void TODS_Message_Delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  const bool selected = option.state & QStyle::State_Selected;
  painter->fillRect(option.rect, selected ? Colour_From_TColor(Selected_Fill) : QColor(Qt::white));
  // Columns beyond 2 take the colour and flags of column 2, and a negative column takes those of
  // column 0.
  const int column = std::clamp(index.column(), 0, 2);
  painter->save();
  painter->setFont(option.font);
  painter->setPen(Colour_From_TColor(Column_Colours[column]));
  // The text is inset by Text_Margin (3 px) on both sides; sizeHint subtracts the same 2 × 3 px.
  const QRect text = option.rect.adjusted(Text_Margin, 0, -Text_Margin, 0);
  const int align = index.data(Qt::TextAlignmentRole).toInt();
  const QString value = index.data().toString();
  // Only the message column wraps (TextWrapAnywhere) and is drawn in full; the other columns stay
  // on one line and are cut with an ellipsis at the right to fit.
  if (column == 2)
    painter->drawText(text, align | Flags(column), value);
  else
    painter->drawText(text, align | Flags(column),
                      option.fontMetrics.elidedText(value, Qt::ElideRight, text.width()));
  painter->restore();
}

QSize TODS_Message_Delegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QFontMetrics fm(option.font);
  // One line is the font height plus 4 px, the same as the default row height set in
  // Init_User_Prog, so single-line rows keep that height.
  const int one_line = fm.height() + 4;
  const int column = std::clamp(index.column(), 0, 2);
  const auto* view = qobject_cast<const QTableView*>(parent());
  // The width comes from the view's current column width. This works because Init_User_Prog
  // parents the delegate to the list; without a view, the option's rectangle is used.
  const int width = view ? view->columnWidth(index.column()) : option.rect.width();
  // Other columns, or a message column no wider than both margins (6 px), take a single line.
  if (column != 2 || width <= 2 * Text_Margin) return {width, one_line};
  // A height of 1 << 20 leaves boundingRect free to wrap without clipping. In a column 1040 px
  // wide, the text is wrapped within 1034 px, and the row gets that height plus 4 px, but never
  // less than one line.
  const QRect r = fm.boundingRect(QRect(0, 0, width - 2 * Text_Margin, 1 << 20), Flags(column),
                                  index.data().toString());
  return {width, std::max(one_line, r.height() + 4)};
}

TODS_Message_Header::TODS_Message_Header(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsMovable(true);
  // Sections are not clickable, so clicking a title selects and sorts nothing; the columns can
  // still be dragged into another order.
  setSectionsClickable(false);
  setStretchLastSection(true);
  setFixedHeight(25);
  QFont f(QStringLiteral("Tahoma"), 8);
  f.setBold(true);
  setFont(f);
}

void TODS_Message_Header::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  painter->save();
  Fill_Vertical_Gradient(*painter, rect, 0xB6B6B6, 0xF0F0F0);
  // The visual index is used, so after columns are moved the white divider is still left off
  // whichever column is drawn last.
  if (visualIndex(logicalIndex) < count() - 1)
    painter->fillRect(QRect(rect.right() - 1, rect.top(), 2, rect.height()), Qt::white);
  painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), QColor(0xB4, 0xB4, 0xB4));
  painter->setPen(Qt::black);
  painter->setFont(font());
  const QString title = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
  // Without a model the title is empty and left-aligned.
  const int align = model() ? model()->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole).toInt()
                            : int(Qt::AlignLeft);
  // Only the horizontal part of the model's alignment is kept; titles are always centred
  // vertically.
  painter->drawText(rect.adjusted(4, 0, -5, 0), (align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, title);
  painter->restore();
}

// ---- The page ---------------------------------------------------------------------------------

TUser_Prog_Page::TUser_Prog_Page(QWidget* sheet, QWidget* gate) : QObject(sheet), gate_(gate) { Build(sheet); }

void TUser_Prog_Page::Build(QWidget* sheet) {
  auto* v = new QVBoxLayout(sheet);
  v->setContentsMargins(0, 0, 0, 0);
  panel_ = new TPanel(QStringLiteral("Panel_Podklad_User_Program"), sheet);
  v->addWidget(panel_);
  auto* pv = new QVBoxLayout(panel_);
  pv->setContentsMargins(2, 2, 2, 2);
  tabs_ = new TIceTabSet(QStringLiteral("IceTabSet_User_Prog"), panel_);
  // Both captions come from the designed texts 0 and 1, and the sheets below reuse tabText so each
  // page has its tab's caption.
  tabs_->addTab(Designed_Text(QStringLiteral("TForm1"), QStringLiteral("IceTabSet_User_Prog"), 0));
  tabs_->addTab(Designed_Text(QStringLiteral("TForm1"), QStringLiteral("IceTabSet_User_Prog"), 1));
  pv->addWidget(tabs_);
  pages_ = new TPageControlEx(QStringLiteral("PageControl_User_Prog"), panel_);
  pages_->Set_Thick_Frame(false);
  pv->addWidget(pages_, 1);
  prog_sheet_ = new TTabSheet(QStringLiteral("TabSheet_User_Prog_Prog"), tabs_->tabText(0));
  auto* msgs = new TTabSheet(QStringLiteral("TabSheet_User_Prog_Messages"), tabs_->tabText(1));
  pages_->addWidget(prog_sheet_);
  pages_->addWidget(msgs);
  // The pages are added in the same order as the tabs: index 0 is the control sheet, index 1 the
  // messages sheet.
  Link_Tabs_To_Pages(tabs_, pages_);

  // The control tab: the file with its buttons, the commands and the status.
  auto* gl = new QGridLayout(prog_sheet_);
  QGroupBox* file = Make_Group(prog_sheet_, QStringLiteral("GroupBox_User_Prog_File"));
  auto* fg = new QGridLayout(file);
  file_edit_ = new QLineEdit(file);
  file_edit_->setObjectName(QStringLiteral("Edit_User_Prog_File"));
  // The edit is read-only, so only Choose_User_Program_File fills it, and the write button uploads
  // whatever it holds.
  file_edit_->setReadOnly(true);
  fg->addWidget(file_edit_, 0, 0, 1, 3);
  fg->addWidget(choose_file_ = Make_Button(file, QStringLiteral("BitBtn7"), QStringLiteral("...")), 0, 3);
  fg->addWidget(write_ = Make_Button(file, QStringLiteral("BitBtn_Upser_Prog_Write_To_Dev")), 1, 0);
  fg->addWidget(save_to_flash_ = Make_Button(file, QStringLiteral("BitBtn_Upser_Prog_Save_To_Flash")), 1, 1);
  fg->addWidget(write_empty_ = Make_Button(file, QStringLiteral("BitBtn_Upser_Prog_Write_Empty_To_Dev")), 1, 2);
  gl->addWidget(file, 0, 0);
  QGroupBox* ctl = Make_Group(prog_sheet_, QStringLiteral("GroupBox_User_Prog_Control"));
  auto* cg = new QGridLayout(ctl);
  cg->addWidget(start_ = Make_Button(ctl, QStringLiteral("BitBtn_Upser_Prog_Start")), 0, 0);
  cg->addWidget(pause_ = Make_Button(ctl, QStringLiteral("BitBtn_Upser_Prog_Pause")), 0, 1);
  cg->addWidget(restart_ = Make_Button(ctl, QStringLiteral("BitBtn_Upser_Prog_Restart")), 0, 2);
  status_panel_ = new TPanel(QStringLiteral("Panel_User_Prog_Status"), ctl);
  status_panel_->setFrameShape(QFrame::StyledPanel);
  status_panel_->setFixedHeight(22);
  // The status panel spans the columns under Start and Pause; the autostart panel sits under
  // Restart.
  cg->addWidget(status_panel_, 1, 0, 1, 2);
  autostart_panel_ = new TPanel(QStringLiteral("Panel_User_Prog_Status_Autostart"), ctl);
  autostart_panel_->setFrameShape(QFrame::StyledPanel);
  autostart_panel_->setFixedHeight(22);
  cg->addWidget(autostart_panel_, 1, 2);
  gl->addWidget(ctl, 1, 0);
  // The empty row 2 and column 1 take all extra space, so both groups stay at their natural size
  // in the top-left corner.
  gl->setRowStretch(2, 1);
  gl->setColumnStretch(1, 1);

  // The messages tab: the list's buttons over the list.
  auto* mv = new QVBoxLayout(msgs);
  QGroupBox* mg = Make_Group(msgs, QStringLiteral("GroupBox_User_Prog_Messages"));
  auto* mh = new QHBoxLayout(mg);
  mh->addWidget(autoscroll_button_ = Make_Button(mg, QStringLiteral("SpeedButton_User_Prog_Msg_AutoScroll")));
  autoscroll_button_->setCheckable(true);
  mh->addWidget(reload_ = Make_Button(mg, QStringLiteral("SpeedButton_User_Prog_Msg_Reload")));
  mh->addWidget(clear_ = Make_Button(mg, QStringLiteral("SpeedButton_User_Prog_Msg_Clear")));
  mh->addWidget(copy_selected_ = Make_Button(mg, QStringLiteral("SpeedButton_User_Prog_Msg_Copy_Select")));
  mh->addWidget(copy_all_ = Make_Button(mg, QStringLiteral("SpeedButton_User_Prog_Msg_Copy_All")));
  mh->addStretch(1);
  mv->addWidget(mg);
  // The message list: its model and look are set at start-up.
  list_ = new QTableView(msgs);
  list_->setObjectName(QStringLiteral("VirtualStringTree_ODS"));
  mv->addWidget(list_, 1);
}

void TUser_Prog_Page::Init_User_Prog(std::function<bool(const T_Job&)> run_job) {
  // The upload, empty-upload and save-to-flash buttons run their jobs through this function.
  run_job_ = std::move(run_job);
  // The message list: Courier New 8 pt, a message wrapped over as many lines
  // as the width of its column needs, whole rows selected, several at a time.
  list_->setModel(&model_);
  // The header and delegate are parented to list_, which owns them; the delegate's sizeHint relies
  // on that parent being the QTableView.
  list_->setHorizontalHeader(new TODS_Message_Header(list_));
  list_->setItemDelegate(new TODS_Message_Delegate(list_));
  QFont f(QStringLiteral("Courier New"), 8);
  f.setStyleHint(QFont::Monospace);
  list_->setFont(f);
  list_->verticalHeader()->setVisible(false);
  list_->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 4);
  list_->setShowGrid(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setWordWrap(true);
  for (int c = 0; c < 3; ++c) list_->setColumnWidth(c, Column_Widths[c]);
  // New messages take their height at once; a change of width measures
  // every row again.
  connect(&model_, &QAbstractItemModel::rowsInserted, list_, [this](const QModelIndex&, int first, int last) {
    for (int r = first; r <= last; ++r) list_->resizeRowToContents(r);
  });
  connect(list_->horizontalHeader(), &QHeaderView::sectionResized, list_, [this](int column, int, int) {
    // Only column 2 wraps, so only a change of its width can change row heights.
    if (column == 2) list_->resizeRowsToContents();
  });
  // Tab 0: the control page.
  tabs_->setCurrentIndex(0);
  pages_->setCurrentWidget(prog_sheet_);
  // The flag starts from the button's checked state and is updated on each of its clicks.
  autoscroll_ = autoscroll_button_->isChecked();

  // Each connection has the page as its context object, so it ends when the page is destroyed.
  auto on_click = [this](QPushButton* b, auto fn) { connect(b, &QAbstractButton::clicked, this, fn); };
  on_click(choose_file_, [this] { Choose_User_Program_File(); });
  // The file name is read when the button is clicked, not when it is connected, so the latest
  // choice is uploaded.
  on_click(write_, [this] { Write_User_Program_File(file_edit_->text(), run_job_); });
  on_click(write_empty_, [this] { Write_Empty_User_Program(run_job_); });
  on_click(save_to_flash_, [this] { Save_User_Program_To_Flash(run_job_); });
  // Start, pause and restart call their functions directly and do not go through run_job_.
  on_click(start_, [] { User_Prog_Start(); });
  on_click(pause_, [] { User_Prog_Pause(); });
  on_click(restart_, [] { User_Prog_Restart(); });
  on_click(autoscroll_button_, [this] { autoscroll_ = autoscroll_button_->isChecked(); });
  on_click(reload_, [this] { Reload_User_Prog_Messages(); });
  on_click(clear_, [this] { Clear_User_Prog_Messages(); });
  on_click(copy_selected_, [this] { Copy_Selected_User_Prog_Messages(); });
  on_click(copy_all_, [this] { Copy_All_User_Prog_Messages(); });
}

void TUser_Prog_Page::Free_User_Prog() { model_.Clear(); }

void TUser_Prog_Page::Paint_Panel(TPanel* panel, const QString& text, uint32_t background, uint32_t colour) {
  // Without auto-fill, the palette's Window colour would not be painted behind the caption.
  panel->setAutoFillBackground(true);
  QPalette p = panel->palette();
  p.setColor(QPalette::Window, Colour_From_TColor(background));
  p.setColor(QPalette::WindowText, Colour_From_TColor(colour));
  panel->setPalette(p);
  panel->Set_Caption(text);
  panel->update();
}

void TUser_Prog_Page::User_Prog_Status_Tick() {
  // A null gate never blocks the tick; a hidden gate skips everything, messages included.
  if (gate_ && gate_->isHidden()) return;
  // The list scrolls only when this tick added messages and auto-scroll is on.
  if (Read_User_Prog_Messages(reader_, model_) > 0 && autoscroll_) list_->scrollToBottom();

  const T_Link_Context& c = Link_Context();
  const bool online = c.link->Comm_Online;
  // The flags count as 0 while offline; the error and autostart values are read either way and
  // passed along with the online state.
  const int32_t flags = online ? c.fix->Get_Fix_Param_Value(Fix_User_Prog_Flags) : 0;
  const TUser_Prog_Status_View status =
      User_Prog_Status_View(online, flags, c.fix->Get_Fix_Param_Value(Fix_User_Prog_Error));
  // The first tick always paints, because nothing has been shown yet. After that a panel, and its
  // repaint counter, changes only when the view's key differs: ten ticks with the same status
  // leave Status_Repaints at 1.
  if (!shown_status_ || !shown_status_->Same_Key(status)) {
    shown_status_ = status;
    ++status_repaints_;
    Paint_Panel(status_panel_, status.Text, status.Background, status.Text_Colour);
  }
  const TAutostart_View autostart =
      User_Prog_Autostart_View(online, c.fix->Get_Fix_Param_Value(Fix_User_Prog_Autostart));
  if (!shown_autostart_ || !shown_autostart_->Same_Key(autostart)) {
    shown_autostart_ = autostart;
    ++autostart_repaints_;
    Paint_Panel(autostart_panel_, autostart.Text, autostart.Background, autostart.Text_Colour);
  }

  // The buttons' enabled states are set on every tick, without comparing them to the previous
  // tick.
  const TUser_Prog_Buttons b = User_Prog_Buttons(online, flags);
  start_->setEnabled(b.Start);
  pause_->setEnabled(b.Pause);
  restart_->setEnabled(b.Restart);
  save_to_flash_->setEnabled(b.Save_To_Flash);
  write_->setEnabled(b.Upload);
  write_empty_->setEnabled(b.Upload_Empty);
}

void TUser_Prog_Page::Choose_User_Program_File() {
  const QString file = Open_File_Name(panel_->window(), Lang_Text(5, 127), Global_Parameters().User_Prog_Dir,
                                      Lang_Text(5, 128) + QStringLiteral(" (*)"));
  if (file.isEmpty()) return;
  // The folder is remembered even when the choice turns out not to be a file.
  Global_Parameters().User_Prog_Dir = Folder_Of(file);
  // For a choice that is not a regular file, an error is shown and the edit keeps its previous
  // text.
  if (QFileInfo(file).isFile()) {
    file_edit_->setText(QFileInfo(file).absoluteFilePath());
  } else {
    Show_Message_Dialog(Lang_Text(0, 20), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
  }
}

void TUser_Prog_Page::Copy_Selected_User_Prog_Messages() {
  // An empty list leaves the clipboard as it was.
  if (model_.rowCount() == 0) return;
  std::vector<int> rows;
  for (const QModelIndex& i : list_->selectionModel()->selectedRows()) rows.push_back(i.row());
  // selectedRows returns rows in selection order; sorting makes the copied text follow the list's
  // order.
  std::sort(rows.begin(), rows.end());
  QGuiApplication::clipboard()->setText(Message_Copy_Text(model_, rows));
}

void TUser_Prog_Page::Copy_All_User_Prog_Messages() {
  if (model_.rowCount() == 0) return;
  // Every row from 0 to rowCount − 1, in list order.
  std::vector<int> rows(static_cast<size_t>(model_.rowCount()));
  for (size_t k = 0; k < rows.size(); ++k) rows[k] = static_cast<int>(k);
  QGuiApplication::clipboard()->setText(Message_Copy_Text(model_, rows));
}
