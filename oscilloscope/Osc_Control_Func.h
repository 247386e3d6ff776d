// Recording control: what a start checks and writes before the drive records.
// Plain logic on the channel and trigger lists: the refusals of a start, the
// channel set-up items (one write per sample word and the word count), the
// trigger's source, raw level and pre-trigger length, and the command word.
// Nothing here sends; the caller writes the items with Send_RW_Items.
//
// UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "KRL_Comm_Int_Types.h"

class T_Osc_Channel_List;
class T_Osc_Trigger_List;

// The samples a channel gets: the drive's ring length, memory size (words)
// divided by the recorded sample words (integer division); 0 when nothing is
// recorded.
int64_t Osc_Samples_Per_Channel(int64_t memory_size, int recorded_words);

// The command word of a start: 1 on the internal timer (time source 0), 2 on
// the second source, plus 16 in continual mode (mode 1).
int32_t Osc_Start_Command(int time_source, int mode);

// The channel set-up: for each recorded row in row order a write of fixed
// register 7 + k with group + 256 x item of the parameter on the row's axis,
// and for a two-register type a second write with the next item (255 wraps
// to 0); then fixed register 3 := the number of words (1 when none). Empty
// when the words pass 16: nothing may be written then.
std::vector<T_RW_Item> Osc_Channel_Setup_Items(const T_Osc_Channel_List& channels);

// What the trigger set-up writes: fixed registers 4, 5 and 6.
struct T_Osc_Trigger_Values {
  int32_t Source = 0;      // group + 256 x item + 65536 x edge code; 0 = no trigger
  int32_t Level = 0;       // raw register value
  int32_t Pretrigger = 0;  // samples
};
// The values of the first enabled trigger row (all 0 without one): its
// address on its axis with the edge code of its edge cell, its raw level
// (Osc_Trigger_Raw_Level) and its pre-trigger percentage of the samples per
// channel (half to even). False when the level or the pre-trigger text is
// refused (the message has been shown).
bool Osc_Trigger_Setup_Values(const T_Osc_Trigger_List& triggers, int64_t samples_per_channel,
                              T_Osc_Trigger_Values& values);
std::array<T_RW_Item, 3> Osc_Trigger_Setup_Items(const T_Osc_Trigger_Values& values);

// The checks of a start, before anything is written, in this order: no
// recorded channel (7,16); a recorded channel whose parameter has no value on
// its axis (7,17); an enabled trigger whose parameter has none (7,18);
// recorded channels needing more than 16 sample words (7,41); the trigger's
// level and pre-trigger texts (the parser's message). Shows the message and
// returns false on the first refusal; otherwise fills the trigger values.
bool Osc_Start_Check(const T_Osc_Channel_List& channels, const T_Osc_Trigger_List& triggers,
                     int64_t samples_per_channel, T_Osc_Trigger_Values& trigger);
