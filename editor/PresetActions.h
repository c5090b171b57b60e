#pragma once

/** The texts of the preset actions' dialogs and where the save dialog starts. */
namespace presetactions
{
inline constexpr const char* saveDialogTitle = "Save Preset";
inline constexpr const char* presetExtension = ".tvp";
inline constexpr const char* presetFilePattern = "*.tvp";
/** The sub-folder of the presets folder that a new preset goes to. */
inline constexpr const char* userFolderName = "User";
/** Current presets whose path holds this (in lower case) are not offered for overwriting. */
inline constexpr const char* factoryMark = "factory";
inline constexpr const char* saveErrorTitle = "Could not save preset";
inline constexpr const char* loadErrorTitle = "Could not load preset";
inline constexpr const char* deleteTitle = "Delete Preset";
inline constexpr const char* deleteQuestion = "Are you sure you want to delete ";
inline constexpr const char* trashErrorTitle = "Could not delete preset";
inline constexpr const char* trashErrorText = "The preset file could not be moved to the trash.";
} // namespace presetactions
