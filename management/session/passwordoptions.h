#pragma once

#include <QString>

namespace TessaryMan {

// Whether the recent-sessions list keeps passwords. Stored as the
// STORE_PASSWORDS text: "1" or "0" followed by code 1.
class PasswordOptions {
public:
    bool storePassword() const { return storePassword_; }
    void setStorePassword(bool on) { storePassword_ = on; }

    // Only a first field "1" switches storing on; anything else switches it off.
    bool getPasswordOptionsFromDescription(QString description);
    bool getDescriptionFromPasswordOptions(QString& description) const;

    // The text to keep in the settings for `password`: empty while passwords
    // are not stored, otherwise the scrambled password. A password the
    // scrambler cannot give back exactly is not kept at all: the user is told
    // why, and the result is empty.
    QString storedPasswordText(const QString& password) const;
    // The password behind a stored text; empty for an empty or unreadable text.
    static QString passwordFromStoredText(const QString& text);

private:
    bool storePassword_ = false;
};

}  // namespace TessaryMan
