// The oscilloscope page as recording control sees it: the status panel and
// progress bar, the time-base panels and controls, the start, stop, zoom and
// file buttons, the lists' tool bars and grids, the data-continuity error
// panel and the chart. The page's controls are those of its panel
// (TOsc_Page_Panel); the chart and the error panel are made here.
//
// UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

#include "Osc_Control_Func.h"

class QWidget;
class TOsc_Chart;
class TOsc_Page_Panel;
class TPanel;

class TOsc_Page : public QObject, public T_Osc_Control_View {
  Q_OBJECT
 public:
  TOsc_Page(TOsc_Page_Panel& page, T_Osc_Recorder& recorder);
  ~TOsc_Page() override;

  // Init_Osc_Control: the lists, the axes and the recorder set up; the
  // chart bound to the recorder's series; the "Channels" settings sheet shown.
  void Init();
  // Free_Osc_Control.
  void Free();

  TOsc_Chart* Chart() const { return chart_; }
  // Hides both measuring cursors (the cursors' view sets it).
  std::function<void()> On_Hide_Cursors;
  TPanel* Data_Error_Panel() const { return data_error_; }
  // A double click on the panel also acknowledges lost samples, as one on
  // the data-continuity error text does (the user program's status panels).
  void Acknowledge_Data_Error_On(QWidget* panel);
  T_Osc_Recorder& Recorder() const { return recorder_; }

  // ---- T_Osc_Control_View ----
  void Show_Status(const QString& caption, uint32_t colour, uint32_t font_colour, bool centred) override;
  void Show_Progress(bool shown, int percent) override;
  void Show_Data_Error(bool shown) override;
  bool Data_Error_Shown() const override;
  void Enable_Controls(const T_Osc_Enables& e) override;
  void Show_Time_Base(const T_Osc_Time_Base_Texts& texts) override;
  void Set_Time_Axis_Caption(const QString& caption) override;
  int Time_Source() const override;
  int Number_Periods() const override;
  int Record_Mode() const override;
  int Window_Len() const override;
  void Hide_Cursors() override {
    if (On_Hide_Cursors) On_Hide_Cursors();
  }
  void Series_Changed() override;
  void Settings_Changed() override;
  void Data_Appended() override;
  void Reset_Zoom() override;
  void Auto_Time_Ticks() override {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TOsc_Page_Panel& page_;
  T_Osc_Recorder& recorder_;
  TOsc_Chart* chart_ = nullptr;
  TPanel* data_error_ = nullptr;  // Panel_Osc_Continual_Data_Error
  TPanel* data_error_inner_ = nullptr;
  std::vector<QPointer<QWidget>> acknowledging_;  // panels whose double click acknowledges
};
