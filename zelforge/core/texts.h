#pragma once

// The authoring tool's own texts, UTF-8. Half-width katakana are part of the
// texts as users know them: never normalise them to full width.
namespace zelforge::texts {

inline constexpr const char *kErrorCaption = "ｴﾗｰ";

// Message box flags, the values platform::MessageFlags gives the windows;
// repeated here so the logic needs no GUI headers.
inline constexpr int kBoxOk = 0;     // OK, no icon
inline constexpr int kBoxStop = 16;  // OK, stop icon

// Start-up.
inline constexpr const char *kLibraryMissing = "NVIEWLIB.DLL?";
inline constexpr const char *kLibraryMissingCaption = "?";
inline constexpr const char *kMainCaption = "Zelforge";

// Settings dialog.
inline constexpr const char *kQualityNotNumeric = "JPEG品質は数値で入力してください。";
inline constexpr const char *kQualityOutOfRange = "JPEG品質は1～100で入力してください。";
inline constexpr const char *kNoDistributionFile = "作成する配布ファイルの名前を入力してください。";
// Follows the distribution file name as typed.
inline constexpr const char *kCannotCreateSuffix = "を作れません。";
inline constexpr const char *kPromptNotRecordable =
    "ﾌｫﾙﾀﾞ指定の文にShift-JISで表せない文字か改行・NUL文字があります。";
inline constexpr const char *kFolderLogPrefix = "ﾌｫﾙﾀﾞ:";
// The folder prompt the settings dialog starts with; the batch command's
// default title.
inline constexpr const char *kDefaultFolderPrompt = "更新するJPEGのフォルダを指定してください。";
inline constexpr int kDefaultPackageQuality = 94;

// The settings dialog's captions.
inline constexpr const char *kSettingsCaption = "新規";
inline constexpr const char *kDesignFontFace = "ＭＳ Ｐゴシック";
inline constexpr const char *kDistributionFileLabel = "作成する配布ﾌｧｲﾙ";
inline constexpr const char *kDistributionFileNote = "(ﾌﾙﾊﾟｽのEXEﾌｧｲﾙ)";
inline constexpr const char *kBrowseCaption = "参照(&B)";
inline constexpr const char *kQualityLabel = "JPEG品質";
inline constexpr const char *kQualityRangeNote = "(低 1～100 高)";
inline constexpr const char *kPromptLabel = "ﾌｫﾙﾀﾞ指定の文";
inline constexpr const char *kBackupCaption = "更新時ﾊﾞｯｸｱｯﾌﾟを作成";
inline constexpr const char *kLosslessCaption = "無劣化で更新(&L)";
// The tool tips of two settings boxes: what each choice costs.
inline constexpr const char *kLosslessTip =
    "ﾁｪｯｸすると矩形の周りのﾌﾞﾛｯｸだけを書き換え、画像のほかの部分は元のまま残します。"
    "外すと更新する画像全体をJPEG品質で保存し直します";
inline constexpr const char *kJpegDifferenceTip =
    "BMPの差分はJPEGの数十倍の大きさになります (例: 31.6MB に対し JPEG 90 で 0.7MB)";
inline constexpr const char *kJpegDifferenceCaption = "差分をJPEGで作成　品質";
inline constexpr const char *kOkCaption = "OK";
inline constexpr const char *kCancelCaption = "ｷｬﾝｾﾙ";
// The save dialog of 参照: its title and its one filter.
inline constexpr const char *kSaveDialogTitle = "作成する配布ﾌｧｲﾙ";
inline constexpr const char *kSaveDialogFilter = "配布ﾌｧｲﾙ(*.exe)";

// The authoring window's menu.
inline constexpr const char *kMenuCaption = "ﾒﾆｭｰ(&M)";
inline constexpr const char *kPasteCaption = "ﾍﾟｰｽﾄ(&P)";
inline constexpr const char *kFinishCaption = "作成して終了";
inline constexpr const char *kCancelFinishCaption = "ｷｬﾝｾﾙ終了";
// Shows a large picture whole, scaled down; Ctrl+wheel turns it on and off.
inline constexpr const char *kFitCaption = "全体を表示(&Z)";

// Authoring window instruction line.
inline constexpr const char *kStartText = "左上のﾌｧｲﾙﾘｽﾄから更新元のJPEGﾌｧｲﾙ(古いJPEG画像)を選びます";
inline constexpr const char *kSelectionText =
    "更新画像をﾍﾟｰｽﾄするか、更新画像ﾌｧｲﾙをｴｸｽﾌﾟﾛｰﾗからﾄﾞﾗｯｸﾞしてください(新しいJPEG,BMP等の画像ﾌｧｲﾙです)";
inline constexpr const char *kMarkingText =
    "画像を左ｸﾘｯｸで更新箇所の矩形の左上を右ｸﾘｯｸで右下を指定してOKを押してください";
// Ahead of kMarkingText once a corner is set: the corners and the size.
inline constexpr const char *kTopLeftLabel = "左上";
inline constexpr const char *kBottomRightLabel = "右下";
inline constexpr const char *kNextFileText =
    "左上のﾌｧｲﾙﾘｽﾄから次の更新元のJPEGﾌｧｲﾙを選びます。もうない場合はﾒﾆｭｰから「作成して終了」を選びます";

// Intake.
inline constexpr const char *kClipboardNotImage = "ｸﾘｯﾌﾟﾎﾞｰﾄﾞが画像ではありません";
inline constexpr const char *kSizeDiffers = "元画像と幅・高さが違います。";
// The second line under kSizeDiffers: both sizes, the old picture's first.
inline constexpr const char *kOldSizePrefix = "元画像 ";
inline constexpr const char *kUpdateSizePrefix = "、更新画像 ";
// Each follows the old file's name.
inline constexpr const char *kOldFileUnreadableSuffix = " を開けません。ﾌｧｲﾙﾘｽﾄから選び直してください。";
inline constexpr const char *kNameNotRecordableSuffix =
    " はﾌｧｲﾙ名にShift-JISで表せない文字か制御文字があるため記録できません。";
// Follows a folder the folder list could not enter.
inline constexpr const char *kFolderUnreadableSuffix = " を開けません。ﾌｫﾙﾀﾞﾘｽﾄから選び直してください。";
inline constexpr const char *kOldFileTooLargeSuffix = " は2GB以上あるため記録できません。";

// Recording an entry. The log line is the entry number, ":", the old file's
// name and this.
inline constexpr const char *kEntryLogSuffix = "を追加";
// Ends every message of a recording that failed but may be tried again.
inline constexpr const char *kNotRecordedSuffix = "この矩形は記録していません。もう一度OKを押せます。";
inline constexpr const char *kJpegNotMade = "差分をJPEGにできませんでした。";
inline constexpr const char *kFilePrefix = "ﾌｧｲﾙ ";
// Each follows kFilePrefix and a path.
inline constexpr const char *kCannotReadSuffix = " を読めません。";
inline constexpr const char *kCannotWriteSuffix = " に書き込めません。";
// Follows the data file's path.
inline constexpr const char *kDataFileFullSuffix = " が2GB以上になるため、この矩形は記録できません。";


// Change detection in the window.
inline constexpr const char *kDetectCaption = "差分を検出(&D)";
inline constexpr const char *kNoChangeFound = "変更された箇所は見つかりませんでした。";
inline constexpr const char *kDetectMessageCaption = "差分を検出";
inline constexpr int kBoxInformation = 64;  // OK, information icon
// Follows the number of rectangles found.
inline constexpr const char *kFoundSuffix = "個の矩形を検出しました。OKで順に記録します";
// The log line of a detected rectangle starts with this and its number.
inline constexpr const char *kDetectedLogPrefix = "差分";
// Follows the number of detected rectangles recorded, once the last is.
inline constexpr const char *kDetectedRecordedSuffix = "個の検出した矩形を記録しました";

// Finishing and cancelling.
inline constexpr const char *kConfirmCaption = "確認";
inline constexpr const char *kConfirmFinish = "作成して終了?";
inline constexpr const char *kConfirmCancel = "ｷｬﾝｾﾙして終了?";
inline constexpr const char *kDoneCaption = "完了";
inline constexpr const char *kListBullet = "・";
inline constexpr const char *kCompletionLastLine = "をまとめて圧縮して配布します";
// After the completion text when a ".exe" package got this system's applier:
// the Windows programs were never built here.
inline constexpr const char *kNoWindowsApplier =
    "Windows 用の適用ﾌﾟﾛｸﾞﾗﾑがないため、この環境用のものを入れました。"
    "Windows では動きません (scripts/build-windows.sh で作れます)。";
// Around the copies that failed, one "from → to" a line.
inline constexpr const char *kCopyFailedHead = "次のﾌｧｲﾙをｺﾋﾟｰできませんでした:";
inline constexpr const char *kCopyFailedTail =
    "zelfin.dat と zelfin.ini はできています。足りないﾌｧｲﾙを揃えてから配布してください。";

// When finishing cannot work out what the applier will write: after the
// file's name; the package is left open, nothing of it written.
inline constexpr const char *kResultOldFileChangedSuffix =
    " は記録した後で変更されたため、更新後の画像を求められません。記録した時の内容に戻してから、もう一度「作成して終了」を選んでください。";
inline constexpr const char *kResultOldFileMissingSuffix =
    " を読めないため、更新後の画像を求められません。ﾌｧｲﾙを元の場所に戻してから、もう一度「作成して終了」を選んでください。";
inline constexpr const char *kResultFailedSuffix = " の更新後の画像を求められませんでした。";
inline constexpr const char *kPackageNotWritten = "ﾊﾟｯｹｰｼﾞはまだ作成していません。";
// The progress window while finishing works out the results.
inline constexpr const char *kFinishingCaption = "作成中";

// The batch command's report lines (each with an English line for logs).
// Each follows a file's name or path.
inline constexpr const char *kCannotReadPictureSuffix = " を読めません";
inline constexpr const char *kCannotCompareSuffix = " を比較できません";
inline constexpr const char *kCannotCreateFileSuffix = " を作成できません";
inline constexpr const char *kNoOldPictureSuffix = " に対応する元のJPEGがありません";
// Followed by the folder.
inline constexpr const char *kNoSuchFolderPrefix = "ﾌｫﾙﾀﾞがありません: ";
// Followed by the path given to --report.
inline constexpr const char *kReportNotHtmlPrefix = "確認ページは .html の名前にしてください: ";
inline constexpr const char *kInterrupted = "中断しました";
// The batch command's last line: the package folder, then the files to
// distribute, the distribution file's name first.
inline constexpr const char *kPackageMadePrefix = "ﾊﾟｯｹｰｼﾞを作成しました: ";
inline constexpr const char *kPackageMembersTail = ", zelfin.dat, zelfin.ini, zelfin.sum, zelfin.result, NVIEWLIB.DLL";
inline constexpr const char *kNothingChanged = "変更はありません。ﾊﾟｯｹｰｼﾞは作成していません";
// "{program}" stands for the running program's own name.
inline constexpr const char *kBatchUsage =
    "使い方 / Usage:\n"
    "  {program}                 the authoring windows (needs a display)\n"
    "  {program} --auto OLD_DIR NEW_DIR DIST_FILE [--quality N] [--block-jpeg N] [--no-backup]\n"
    "           [--title TEXT] [--reencode] [--report FILE.html]\n"
    "  {program} -h, --help      this text\n"
    "  {program} --version       the program's version\n"
    "--auto pairs every *.jpg of OLD_DIR with the picture of the same name (or the same base\n"
    "name and .png .bmp .gif .jpg .jpeg) in NEW_DIR, finds the changed rectangles and makes the\n"
    "package DIST_FILE with zelfin.dat, zelfin.ini, zelfin.sum, zelfin.result (what the\n"
    "applier will write, worked out with its own library), NVIEWLIB.DLL and zelfin.html\n"
    "(the applier as an offline web page, for recipients who cannot run it) beside it.\n"
    "  --quality N      JPEG quality the applier saves with (1-100, default 94)\n"
    "  --block-jpeg N   store rectangles as JPEG of quality N instead of BMP (BMP rectangles\n"
    "                   make a data file tens of times larger: 31.6 MB against 0.7 MB at 90\n"
    "                   for one batch of camera pictures)\n"
    "  --no-backup      the applier keeps no backups\n"
    "  --title TEXT     the applier's folder prompt\n"
    "  --reencode       ask the applier to re-encode each patched picture whole at the\n"
    "                   quality, instead of the lossless patch (the default, which keeps\n"
    "                   every block outside the rectangles; --lossless says so too)\n"
    "  --report FILE    write a review page: one HTML file that opens offline in a browser,\n"
    "                   with every changed pair, its rectangles and a before/after slider\n"
    "Exit status: 0 package made, 1 nothing changed (no package), 2 failure (nothing left\n"
    "half-written), 3 package made but pictures skipped, 4 pictures skipped and no change in\n"
    "the rest (no package), 64 usage error.\n";
// The first line of a usage error, before the usage; each follows the word.
inline constexpr const char *kUnknownOptionJa = "不明なｵﾌﾟｼｮﾝです: ";
inline constexpr const char *kUnknownOptionEn = "unknown option: ";
inline constexpr const char *kUnexpectedWordJa = "余分な引数です: ";
inline constexpr const char *kUnexpectedWordEn = "unexpected argument: ";
inline constexpr const char *kOptionTwiceJa = "ｵﾌﾟｼｮﾝが2回あります: ";
inline constexpr const char *kOptionTwiceEn = "option given twice: ";
inline constexpr const char *kConflictingOptionJa = "--lossless と --reencode は同時に指定できません: ";
inline constexpr const char *kConflictingOptionEn = "--lossless and --reencode contradict each other: ";
inline constexpr const char *kMissingValueJa = "値がありません: ";
inline constexpr const char *kMissingValueEn = "option needs a value: ";
inline constexpr const char *kWrongFolderCountJa = "OLD_DIR NEW_DIR DIST_FILE の3つを指定してください";
inline constexpr const char *kWrongFolderCountEn = "give exactly OLD_DIR NEW_DIR DIST_FILE";
// The windows asked for with no display: said before Qt would abort.
inline constexpr const char *kNoDisplay =
    "画面を表示できません。ﾃﾞｨｽﾌﾟﾚｲのある環境で実行するか、{program} --auto で実行してください\n"
    "No display to show the windows on: run it on a desktop, or use {program} --auto (see --help)\n";

}  // namespace zelforge::texts
