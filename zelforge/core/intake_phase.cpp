/*
 * Maps each authoring phase to the fixed window settings it implies; only Marking leaves OK unset,
 * because the marked corners decide it there.
 */
#include "zelforge/core/intake_phase.h"

#include "zelforge/core/texts.h"

namespace zelforge {

PhaseControls ControlsFor(IntakePhase phase) {
    switch (phase) {
    case IntakePhase::NothingSelected:
        return {AuthoringMode::Selecting, false, false, false, texts::kStartText};
    case IntakePhase::OldSelected:
        return {AuthoringMode::Selecting, true, true, false, texts::kSelectionText};
    case IntakePhase::Marking:
        return {AuthoringMode::Marking, false, false, std::nullopt, texts::kMarkingText};
    case IntakePhase::EntryRecorded:
        return {AuthoringMode::Selecting, false, false, false, texts::kNextFileText};
    }
    // Reached only for a value outside the enum; it falls back to the start phase's controls.
    return {AuthoringMode::Selecting, false, false, false, texts::kStartText};
}

}  // namespace zelforge
