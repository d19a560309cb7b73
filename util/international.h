#pragma once

#include <QLocale>
#include <QString>

#include <array>
#include <memory>

namespace TessaryUtil {

// Where national settings come from: the text of one setting, named by its
// classic profile key ("sDecimal", "iCountry", ...); empty when the source
// has none.
class NationalSettingsSource {
public:
    virtual ~NationalSettingsSource() = default;
    virtual QString value(const QString& profileKey) const = 0;
};

// National settings derived from a locale (the system's unless given).
// Settings a locale does not describe (digits of plain numbers, the numeric
// locale identifier or country code of an unlisted territory) are left out.
class LocaleSettingsSource : public NationalSettingsSource {
public:
    explicit LocaleSettingsSource(QLocale locale = QLocale::system()) : locale_(std::move(locale)) {}
    QString value(const QString& profileKey) const override;

private:
    QLocale locale_;
};

// The user's national settings: 23 texts, numbers included ("49", not 49),
// empty until refresh() reads them. A setting the source leaves empty takes
// its default, those of Germany.
class International {
public:
    International();
    explicit International(std::shared_ptr<const NationalSettingsSource> source);

    QString country() const;
    QString currDigits() const;
    QString currencyType() const;
    QString dateType() const;
    QString digitsType() const;
    QString leadingZero() const;
    QString measure() const;
    QString negCurr() const;
    QString timeType() const;
    QString timeLeadingZero() const;
    QString locale() const;
    QString time1159() const;
    QString time2359() const;
    QString countryName() const;
    QString currencyName() const;
    QString dateSeparator() const;
    QString decimalSeparator() const;
    QString language() const;
    QString listSeparator() const;
    QString longDate() const;
    QString shortDate() const;
    QString thousandSeparator() const;
    QString timeSeparator() const;

    // Reads all settings again; true when all were read.
    bool refresh();

    static constexpr int settingCount = 23;

private:
    bool getSettings();
    QString setting(int index) const;
    static QString nullTrim(const QString& text);

    std::shared_ptr<const NationalSettingsSource> source_;
    std::array<QString, settingCount> settings_;
};

}  // namespace TessaryUtil
