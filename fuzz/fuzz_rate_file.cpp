// The reader of the province rate files (PROV2015.ini, PROV2016.ini): the input is
// written as both files in the program folder, then every key of a few provinces
// is read raw (GetIniSetting), and one province's rates, flags and percentage texts
// as the benefit and the reports use them, in the English and the French (Canada)
// locale.
// Besides not failing: a value read is the text after "key=" on one line of the
// file; a rate is a finite number; and nothing but a rate too large for an amount
// shows a message.

#include "conversions.h"
#include "fuzz_support.h"
#include "provinces.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

CoreState* g_state = nullptr;
std::shared_ptr<fuzz::AnsweringPrompts> g_prompts;

// The provinces read: two the shipped files hold, then the name of the file's
// first section that starts with "[Prov", whatever it is.
QStringList Provinces(const QString& text) {
    QStringList provinces = {QStringLiteral("ON"), QStringLiteral("QC")};
    const qsizetype at = text.indexOf(QLatin1String("[Prov"), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        const qsizetype end = text.indexOf(u']', at);
        if (end > at) provinces << text.mid(at + 5, end - at - 5);
    }
    return provinces;
}

void CheckRate(float rate, const char* name, const QString& province) {
    KR_FUZZ_CHECK(std::isfinite(rate),
                  QStringLiteral("%1 of %2 is %3").arg(QLatin1String(name), province).arg(rate));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartApp();
    g_state = new CoreState;
    g_prompts = fuzz::Install(*g_state);
    // Only the files this target writes: never the copies beside the program.
    g_state->InstalledDataFolders.clear();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    fuzz::WriteFile(RateFileCurrent(), bytes);
    fuzz::WriteFile(g_state->programFile(QStringLiteral("PROV2016.ini")), bytes);
    KR_FUZZ_CHECK(RateFilePlanning() != RateFileCurrent(), RateFilePlanning());
    const QString text = QString::fromUtf8(bytes);
    // Reading a line as text drops its carriage returns (all of them, where the line
    // ends with a line feed).
    const QString lines = QString(text).remove(u'\r');
    const QStringList provinces = Provinces(text);

    g_prompts->messages = 0;
    QLocale::setDefault(fuzz::English());
    for (const QString& province : provinces) {
        for (const char* key : {"GSTRate", "PSTRate", "HSTProv", "TaxOnTax"}) {
            const QString value = GetIniSetting(
                RateFileCurrent(), QStringLiteral("Prov") + province, QLatin1String(key));
            KR_FUZZ_CHECK(!value.contains(u'\n') && (text.contains(value) || lines.contains(value)),
                          QStringLiteral("[Prov%1] %2 reads as \"%3\", not a text of the file")
                              .arg(province, QLatin1String(key), value));
        }
    }
    const QString province = provinces.last();
    IsHSTProv(province);
    IsTaxOnTax(province);
    KR_FUZZ_CHECK(g_prompts->messages == 0, QStringLiteral("reading the file showed \"%1: %2\"")
                                                .arg(g_prompts->last.title, g_prompts->last.text));

    // The rates and their texts, in both locales (with a decimal comma the file's
    // "9.975" is read otherwise), for the file's own province, else Quebec.
    for (const QLocale& locale : {fuzz::English(), fuzz::French()}) {
        QLocale::setDefault(locale);
        const int before = g_prompts->messages;
        CheckRate(GSTRate(province), "GSTRate", province);
        CheckRate(PSTRateNextYear(province), "PSTRateNextYear", province);
        const QString gst = GSTStr(province), pst = PSTStr(province);
        if (g_prompts->messages == before)
            KR_FUZZ_CHECK(gst.endsWith(u'%') && pst.endsWith(u'%'),
                          QStringLiteral("rate texts \"%1\" and \"%2\"").arg(gst, pst));
        // A value too large for an amount is reported as an overflow; nothing else is.
        if (g_prompts->messages > before)
            KR_FUZZ_CHECK(g_prompts->last.text.contains(QLatin1String("Overflow")),
                          QStringLiteral("a rate showed \"%1: %2\"")
                              .arg(g_prompts->last.title, g_prompts->last.text));
    }
    return 0;
}
