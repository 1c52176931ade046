#pragma once
#include <string>

#include "zelfin/engine/result_prediction.h"
#include "zelforge/core/authoring_vars.h"

class Gra;

namespace zelforge {

// The result list of the open package: for every old file, the SHA-256 of
// the file the recipient's applier will write (PredictResults over the
// package's control list and data file, with each old file read from where
// it was recorded and checked against its recorded hash). Writes nothing
// that stays: the scratch files go into the package folder and are removed.
// An empty package predicts at once. observer hears of each file and may
// cancel. Throws ConvertError for a quality line that is not an integer.
[[nodiscard]] zelfin::PredictionResult PredictPackageResults(const AuthoringVars &vars, const Gra &gra,
                                                             zelfin::ApplyObserver *observer = nullptr);

// The message for a prediction that did not succeed (caption "ｴﾗｰ", flags 16);
// empty for Predicted and Cancelled, which are not told.
[[nodiscard]] std::string PredictionFailureText(const zelfin::PredictionResult &result);

}  // namespace zelforge
