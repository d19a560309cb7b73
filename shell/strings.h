#pragma once

// Texts of the program that more than one of its files shows.
namespace Moravel {

inline constexpr char titleText[] = "Tessary";
inline constexpr char notConnectedText[] = "Not Connected";
inline constexpr char connectionFailedText[] = "Connection failed.";
inline constexpr char connectingText[] = "Connecting ...";
inline constexpr char cannotOpenConnectionText[] = "-23062 Cannot open connection.";
inline constexpr char removeFromListText[] = "Remove Connection from LRU List ?";
inline constexpr char validValueText[] = "Please enter a valid value.";
// The title of an opener's message when the object to show cannot be read.
inline constexpr char missingInformationTitle[] = "Missing Information";

// Captions that tell the two hidden dialogs apart among the loaded forms.
inline constexpr char settingsCaption[] = "Settings";
inline constexpr char saveCaption[] = "Save ...";

// Help topics of the main window.
inline constexpr char catalogHelpTopic[] = "ad990072eaf111d4aa2800a0c9430730";
inline constexpr char generalHelpTopic[] = "9395dc3958923402e10000000a11402f";

}  // namespace Moravel
