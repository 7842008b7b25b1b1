// The analysis run control, as the main window and the command gate reach it.
//   AnalysisMode          0 while no analysis is set up or runs
//   AnalysisPhase / AnalysisValue   the last phase and value the worker reported (2424)
//   ShowAnalysisPhase     shows them in status item 3 and the analysis bar, item 2
//   ResetAnalysisPhaseDisplay   forgets the phase, value and total shown last, so that
//                         the first report of the next run repaints
#pragma once

extern int AnalysisMode;
extern int AnalysisPhase;
extern int AnalysisValue;

void ShowAnalysisPhase();
void ResetAnalysisPhaseDisplay();
