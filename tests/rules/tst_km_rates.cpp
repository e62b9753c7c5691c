/*
 * Tests how the per km rates for the operating cost benefit are loaded from settings, asked for
 * and reset. LoadConstants fills the four CoreState rates from the 'Factors' section under
 * AppTitle or from defaults, while GetConstants and ResetConstants ask through prompts queued on
 * TestEnv, which records what it showed. The stored helper reads back what was written. Each slot
 * starts from a fresh CoreState and TestEnv.
 */
#include "core_state.h"
#include "failure.h"
#include "km_rates.h"
#include "test_env.h"

#include <QTest>

class TstKmRates : public QObject {
    Q_OBJECT
private slots:
    void init() {
        state = std::make_unique<CoreState>();
        env = std::make_unique<TestEnv>(*state);
    }
    void cleanup() {
        env.reset();
        state.reset();
    }
    void defaultsAndStoredRates();
    void refusedAnswersAskAgain();
    void cancelKeepsAndStillWrites();
    void resetPutsTheDefaultsBack();

private:
    // A key that was never written reads as '<absent>', so a check can tell an unwritten rate from
    // any stored text.
    QString stored(const char* key) {
        return state->settings().read(state->AppTitle, QStringLiteral("Factors"),
                                      QLatin1String(key), QStringLiteral("<absent>"));
    }
    std::unique_ptr<CoreState> state;
    std::unique_ptr<TestEnv> env;
};

// With nothing stored, both years get 0.27 standard and 0.24 Sman; a stored value replaces only
// its own rate, and stored text that is no number makes LoadConstants throw Failure.
void TstKmRates::defaultsAndStoredRates() {
    LoadConstants();
    QCOMPARE(state->KmRateThisYear, 0.27f);
    QCOMPARE(state->KmRateThisYearSman, 0.24f);
    QCOMPARE(state->KmRateNextYear, 0.27f);
    QCOMPARE(state->KmRateNextYearSman, 0.24f);
    state->settings().write(state->AppTitle, QStringLiteral("Factors"),
                            QStringLiteral("KmRateNextYear"), QStringLiteral("0.28"));
    LoadConstants();
    QCOMPARE(state->KmRateNextYear, 0.28f);
    state->settings().write(state->AppTitle, QStringLiteral("Factors"),
                            QStringLiteral("KmRateThisYear"), QStringLiteral("lots"));
    QVERIFY_THROWS_EXCEPTION(Failure, LoadConstants());
}

// Answers are queued before the call and taken in order. 'abc' and 'nan' fail as not numeric; '1',
// '0.995' and '-0.01' fail the range, so 0.99 is the top and 0.995 is not rounded down into it.
// Each refusal shows one message and asks again with the same prompt, still proposing the default
// 0.27, until '0.99' is taken.
void TstKmRates::refusedAnswersAskAgain() {
    auto& p = env->prompts();
    p.answerText(QStringLiteral("abc")).answer(Answer::Ok);
    p.answerText(QStringLiteral("nan")).answer(Answer::Ok);
    p.answerText(QStringLiteral("1")).answer(Answer::Ok);
    p.answerText(QStringLiteral("0.995")).answer(Answer::Ok);
    p.answerText(QStringLiteral("-0.01")).answer(Answer::Ok);
    p.answerText(QStringLiteral("0.99"));
    QCOMPARE(GetPerKmRate(QStringLiteral("2015 standard per km rate "), 0.27f), 0.99f);
    QStringList messages;
    for (const auto& s : p.shown) {
        if (s.kind == QLatin1String("input")) {
            QCOMPARE(s.prompt, QStringLiteral("2015 standard per km rate "));
            QCOMPARE(s.title,
                     QStringLiteral("Enter per km rate for operating cost benefit calculation"));
            QCOMPARE(s.proposed, QStringLiteral("0.27"));
        } else {
            messages << s.request.text;
            QCOMPARE(s.request.icon, Icon::None);
            QCOMPARE(s.request.title, state->AppTitle);
        }
    }
    QCOMPARE(messages, QStringList({QStringLiteral("Rate must be numeric"),
                                    QStringLiteral("Rate must be numeric"),
                                    QStringLiteral("Rate must be between 0.00 and 0.99"),
                                    QStringLiteral("Rate must be between 0.00 and 0.99"),
                                    QStringLiteral("Rate must be between 0.00 and 0.99")}));
}

// An empty answer keeps the rate already held, here the 0.25 set by hand, and GetConstants still
// writes all four rates. The prompts come standard rate then salesperson rate, 2015 before 2016.
void TstKmRates::cancelKeepsAndStillWrites() {
    SetConstants();
    state->KmRateThisYearSman = 0.25f;
    for (int i = 0; i < 4; ++i)
        env->prompts().answerText(QString());
    GetConstants();
    QCOMPARE(env->prompts().shown[1].prompt,
             QStringLiteral(
                 "2015 per km rate for employees involved in selling or leasing automobiles"));
    QCOMPARE(env->prompts().shown[2].prompt, QStringLiteral("2016 standard per km rate "));
    QCOMPARE(stored("KmRateThisYear"), QStringLiteral("0.27"));
    QCOMPARE(stored("KmRateThisYearSman"), QStringLiteral("0.25"));
    QCOMPARE(stored("KmRateNextYearSman"), QStringLiteral("0.24"));
}

void TstKmRates::resetPutsTheDefaultsBack() {
    state->KmRateThisYear = 0.30f;
    env->prompts().answer(Answer::No);
    ResetConstants();
    QCOMPARE(env->prompts().shown.size(), 1);
    QCOMPARE(stored("KmRateThisYear"), QStringLiteral("<absent>"));
    QCOMPARE(env->prompts().last().title, QStringLiteral("Reset Default Per Km Rates?"));
    QCOMPARE(env->prompts().last().text,
             QStringLiteral(
                 "Click Yes to reset the 2015 and 2016 per kilometre rates for operating cost "
                 "benefit calculation to their default values. When prompted with the "
                 "default rates, press Enter to leave as is, or enter a new value."));
    QCOMPARE(env->prompts().last().defaultButton, 0);

    env->prompts().answer(Answer::Yes);
    for (int i = 0; i < 4; ++i)
        env->prompts().answerText(QString());
    ResetConstants();
    QCOMPARE(state->KmRateThisYear, 0.27f);
    QCOMPARE(stored("KmRateThisYear"), QStringLiteral("0.27"));
    QCOMPARE(stored("KmRateNextYearSman"), QStringLiteral("0.24"));

    state->French = true;
    env->prompts().answer(Answer::No);
    ResetConstants();
    QCOMPARE(
        env->prompts().last().text,
        QStringLiteral("Voulez vous remettre les coûts/km pour le calcul d'avantage de frais de "
                       "fonctionnement pour les années 2015 et 2016 par défaut?"));
}

QTEST_GUILESS_MAIN(TstKmRates)
#include "tst_km_rates.moc"
