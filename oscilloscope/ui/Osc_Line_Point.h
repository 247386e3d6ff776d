// TForm_Osc_Line_Point: how one channel's curve is drawn. The line (shown,
// dash style, colour, width) and the point symbols (shown, symbol, fill
// colour, size, border colour, border width) of the channel row; every
// change is stored in the row and reaches its curve at once. There is no
// cancel: closing the dialog (Esc, the window's close button) keeps what was
// changed. Line and points are never both hidden.
#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class TPanel;
class TOsc_Dash_Style_Combo;
class TOsc_Point_Symbol_Combo;
class TText_Binder_Registration;
class T_Osc_Channel_List;

class TForm_Osc_Line_Point : public QDialog {
  Q_OBJECT
 public:
  TForm_Osc_Line_Point(T_Osc_Channel_List& channels, QWidget* parent);
  ~TForm_Osc_Line_Point() override;

  // The channel settings reach the chart (unset: the list's Apply_Settings
  // hook, Apply_Osc_Channel_Settings).
  std::function<void()> Apply_Settings;
  // The channel grid repaints (its colour box shows the line colour).
  std::function<void()> Grid_Changed;
  // The dialog opens near the right end of this widget (the channel grid).
  void Set_Anchor(QWidget* anchor) { anchor_ = anchor; }

  // Inicializace_Okna_Line_Point: the caption from the text table.
  void Inicializace_Okna_Line_Point();
  // Change_Line_Point: the dialog modal for channel row `index`.
  void Change_Line_Point(int index);
  // The controls take the row's settings (brought inside the limits first);
  // what Change_Line_Point does before it shows the dialog.
  void Load(int index);
  // Write_Line_Point_Setting: the row's line and point settings to its curve.
  void Write_Line_Point_Setting(int index);
  int Channel_Index() const { return index_; }

  QCheckBox* CheckBox_Line_Visible = nullptr;
  TOsc_Dash_Style_Combo* RtDashStylesCombo_Line_Style = nullptr;
  TPanel* Panel_Line_Color = nullptr;
  QSpinBox* SpinEdit_Line_Width = nullptr;
  QCheckBox* CheckBox_Point_Visible = nullptr;
  TOsc_Point_Symbol_Combo* RtPointSymbolsCombo_Point_Symbol = nullptr;
  TPanel* Panel_Point_Color = nullptr;
  QSpinBox* SpinEdit_Point_Size = nullptr;
  TPanel* Panel_Point_Border_Color = nullptr;
  QSpinBox* SpinEdit_Point_Border_Width = nullptr;

  // The colour a panel shows (GUI colour).
  static int32_t Panel_Colour(const TPanel* panel);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Check_Box_Clicked(QCheckBox* sender);
  void Colour_Panel_Clicked(TPanel* panel);
  void Apply();
  void Preview();
  void Set_Panel_Colour(TPanel* panel, int32_t colour);

  T_Osc_Channel_List& channels_;
  QPointer<QWidget> anchor_;
  int index_ = 0;
  bool loading_ = false;
  std::unique_ptr<TText_Binder_Registration> binder_;
};
