/*
 * Holds French replacements for English texts in three tables of key and French pairs: menus keyed
 * by object name, toolbar tooltips keyed by the English tooltip, and control captions keyed by
 * their text, with the current and planning year texts built into some entries. Lookup scans a
 * table in order, ignoring case. The public functions return at once in English or on a null
 * pointer. Otherwise they walk the given window's objects and replace each text that has an entry,
 * leaving the rest unchanged. Exceptions are passed to HandleError with a context name. The
 * control table is rebuilt whenever the current year differs from the one it was built for.
 */
#include "captions.h"

#include "conversions.h"
#include "error_reporter.h"
#include "program_state.h"
#include "program_year.h"
#include "prompts.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QToolBar>

#include <optional>
#include <vector>

namespace {

// An English caption (for the menus, the entry's object name) and its French form.
struct Caption {
    // The "Open Windows" entry has a null French string, so a control with that caption is set to
    // empty text.
    QString key;
    QString french;
};

// The French captions of the main window's menus, by object name, in menu order.
const std::vector<Caption>& MenuCaptions() {
    // The table is built on the first call and kept. Different menus can share French text, such
    // as "&Nouveau", because each entry is found by its unique object name. The & marks the
    // keyboard mnemonic.
    static const std::vector<Caption> table = {
        {QStringLiteral("mnuFile"), QStringLiteral("&Fichier")},
        {QStringLiteral("mnuFilePrinterSetup"), QStringLiteral("Configuration de l'&imprimante")},
        {QStringLiteral("mnuFileLanguage"), QStringLiteral("&English")},
        {QStringLiteral("mnuFileRollFwd"),
         QStringLiteral("Convertir les &données de l'année derniere")},
        {QStringLiteral("mnuFileCurrentToPlanning"),
         QStringLiteral("&Avancer les données courantes")},
        {QStringLiteral("mnuFileStartYear"), QStringLiteral("Commencer l'année &suivante...")},
        {QStringLiteral("mnuFileOpenYear"), QStringLiteral("&Ouvrir une autre année...")},
        {QStringLiteral("mnuFileServer"), QStringLiteral("Travailler sur un ser&veur...")},
        {QStringLiteral("mnuFileImport"), QStringLiteral("&Importer les données")},
        {QStringLiteral("mnuFileExport"), QStringLiteral("E&xporter les données")},
        {QStringLiteral("mnuFileDatabaseRepair"), QStringLiteral("&Réparer la base de données")},
        {QStringLiteral("mnuFileGetConstants"), QStringLiteral("&Gestion des coûts/km")},
        {QStringLiteral("mnuFileResetConstants"),
         QStringLiteral("Remettre des coûts/km par &défaut")},
        {QStringLiteral("mnuFileExit"), QStringLiteral("&Quitter")},
        {QStringLiteral("mnuCompany"), QStringLiteral("&Compagnies")},
        {QStringLiteral("mnuCompanyNew"), QStringLiteral("&Nouveau")},
        {QStringLiteral("mnuCompanyEdit"), QStringLiteral("&Modifier")},
        {QStringLiteral("mnuCompanySelect"), QStringLiteral("&Choisir")},
        {QStringLiteral("mnuCompanyDelete"), QStringLiteral("E&ffacer")},
        {QStringLiteral("mnuEmployee"), QStringLiteral("&Employés")},
        {QStringLiteral("mnuEmployeeNew"), QStringLiteral("&Nouveau")},
        {QStringLiteral("mnuEmployeeEdit"), QStringLiteral("&Modifier")},
        {QStringLiteral("mnuEmployeeSelect"), QStringLiteral("&Choisir")},
        {QStringLiteral("mnuEmployeeDelete"), QStringLiteral("E&ffacer")},
        {QStringLiteral("mnuVehicles"), QStringLiteral("&Véhicules")},
        {QStringLiteral("mnuVehiclesNew"), QStringLiteral("&Nouveau")},
        {QStringLiteral("mnuVehiclesEdit"), QStringLiteral("&Modifier")},
        {QStringLiteral("mnuVehiclesDelete"), QStringLiteral("E&ffacer")},
        {QStringLiteral("mnuReports"), QStringLiteral("&Rapports")},
        {QStringLiteral("mnuReportsCompanySummaries"), QStringLiteral("&Sommaires par compagnie")},
        {QStringLiteral("mnuReportsEmployeeDetail"),
         QStringLiteral("&Details de calcul par employé(e)")},
        {QStringLiteral("mnuReportsDataEntryForm"), QStringLiteral("&Formulaire de saisie")},
        {QStringLiteral("mnuReportsMileageLog"), QStringLiteral("&Registre du kilométrage")},
        {QStringLiteral("mnuHelp"), QStringLiteral("&?")},
        {QStringLiteral("mnuHelpContents"), QStringLiteral("&Contenu")},
        {QStringLiteral("mnuHelpSearchForHelpOn"), QStringLiteral("&Recherche")},
        {QStringLiteral("mnuHelpAbout"), QStringLiteral("&A propos de Korimbo Ruva")},
    };
    return table;
}

// Toolbar tooltips, looked up by the button's current tooltip.
const std::vector<Caption>& ToolTipCaptions() {
    // Keys are whole English tooltips, shortcut text included. A button's tooltip must match one
    // of them apart from letter case, or it stays in English.
    static const std::vector<Caption> table = {
        {QStringLiteral("New (Ctrl+N)"), QStringLiteral("Nouveau (Ctrl+N)")},
        {QStringLiteral("Save (Ctrl+S)"), QStringLiteral("Enregistrer (Ctrl+S)")},
        {QStringLiteral("Print (Ctrl+P)"), QStringLiteral("Imprimer (Ctrl+P)")},
        {QStringLiteral("Delete (Ctrl+D)"), QStringLiteral("Effacer (Ctrl+D)")},
        {QStringLiteral("First (Ctrl+F)"), QStringLiteral("Premier (Ctrl+F)")},
        {QStringLiteral("Previous (Ctrl+<)"), QStringLiteral("Précédent (Ctrl+<)")},
        {QStringLiteral("Next (Ctrl+>)"), QStringLiteral("Suivant")},
        {QStringLiteral("Last (Ctrl+L)"), QStringLiteral("Dernier (Ctrl+L)")},
        {QStringLiteral("Companies (Alt+C)"), QStringLiteral("Compagnies (Alt+C)")},
        {QStringLiteral("Employees (Alt+E)"), QStringLiteral("Employés (Alt+E)")},
        {QStringLiteral("Vehicles (Alt+V)"), QStringLiteral("Véhicules (Alt+V)")},
        {QStringLiteral("Companies"), QStringLiteral("Compagnies")},
        {QStringLiteral("Employees"), QStringLiteral("Employés")},
        {QStringLiteral("Vehicles"), QStringLiteral("Véhicules")},
        {QStringLiteral("Next page"), QStringLiteral("Page suivante")},
        {QStringLiteral("Previous page"), QStringLiteral("Page précédente")},
        {QStringLiteral("Stop report preview"), QStringLiteral("Annuler")},
        {QStringLiteral("Print report"), QStringLiteral("Imprimer le rapport")},
    };
    return table;
}

// Captions of labels, check boxes, option buttons, push buttons and frames,
// shared by every window. Editors put the years into their captions before
// translating them.
const std::vector<Caption>& ControlCaptions() {
    // Made again when the year of the run is another than the one they were made for.
    static int madeFor = 0;
    // madeFor starts at 0, so the first call always builds the table. The returned reference is
    // always to this same vector, whose contents are replaced on a rebuild.
    static std::vector<Caption> table;
    // The table is rebuilt only when CurrentYear() has changed since it was last built.
    if (madeFor == CurrentYear()) return table;
    madeFor = CurrentYear();
    // The table is built by a lambda called at once, so that the year texts are read only on a
    // rebuild. Keys such as "Average cost (" + cur + ")" match only captions that carry that exact
    // year text.
    table = [] {
        const QString cur = CurrentYearText();
        const QString plan = PlanningYearText();
        return std::vector<Caption>{
            {QStringLiteral("Open Windows"), QString()},
            {QStringLiteral("File number"), QStringLiteral("Numéro de dossier")},
            {QStringLiteral("Name"), QStringLiteral("Nom")},
            {QStringLiteral("Address"), QStringLiteral("Adresse")},
            {QStringLiteral("City"), QStringLiteral("Ville")},
            {QStringLiteral("Postal code"), QStringLiteral("Code postale")},
            {QStringLiteral("Pay periods per year"), QStringLiteral("Périodes de paie par année")},
            {QStringLiteral("Pay periods to date"), QStringLiteral("Périodes de paie à-date")},
            {QStringLiteral("Pay periods to date (") + cur + u')',
             QStringLiteral("Périodes de paie à-date (") + cur + u')'},
            {QStringLiteral("Pay periods to date (") + plan + u')',
             QStringLiteral("Périodes de paie à-date (") + plan + u')'},
            {QStringLiteral("Average cost (") + cur + u')',
             QStringLiteral("Coût moyen (") + cur + u')'},
            {QStringLiteral("Average cost (") + plan + u')',
             QStringLiteral("Coût moyen (") + plan + u')'},
            {QStringLiteral("Ruva dealership or leasing business"),
             QStringLiteral("Concessionaire automobile")},
            {QStringLiteral("Language (E / F)"), QStringLiteral("Langue (A / F)")},
            {QStringLiteral("Employee file number"), QStringLiteral("Numéro de dossier")},
            {QStringLiteral("Employee name"), QStringLiteral("Nom de l'employé(e)")},
            {QStringLiteral("Province of employment"), QStringLiteral("Province d'emploi")},
            {QStringLiteral("Department"), QStringLiteral("Département")},
            {QStringLiteral("Salesperson"), QStringLiteral("Vendeur ou agent de location")},
            {QStringLiteral("Use optional calculation, if beneficial"),
             QStringLiteral("Utiliser calcul facultatif, si avantageux")},
            {QStringLiteral("Met the 2019 conditions (2020 and 2021 relief)"),
             QStringLiteral("Conditions de 2019 remplies (allègement 2020 et 2021)")},
            {QStringLiteral("Show combined vehicles"),
             QStringLiteral("Montrer les véhicules combinés")},
            {QStringLiteral("Taxable Benefit"), QStringLiteral("Avantage Imposable")},
            {QStringLiteral("Taxable Benefit Per Pay Period"),
             QStringLiteral("Avantage par période de paie")},
            {QStringLiteral("Single Vehicle"), QStringLiteral("Véhicule Simple")},
            {QStringLiteral("Combined Vehicles"), QStringLiteral("Véhicules Combinés")},
            {QStringLiteral("Federal"), QStringLiteral("Fédéral")},
            {QStringLiteral("Quebec"), QStringLiteral("Québec")},
            {QStringLiteral("Current year (") + cur + u')',
             QStringLiteral("L'année courante (") + cur + u')'},
            {QStringLiteral("Planning year (") + plan + u')',
             QStringLiteral("L'année prochaine (") + plan + u')'},
            {QStringLiteral("Amount for the year (all vehicles)"),
             QStringLiteral("Montant pour l'année (tous les véhicules)")},
            {QStringLiteral("Amount included to date"), QStringLiteral("Montant inclus à ce jour")},
            {QStringLiteral("Amount per remaining pay period"),
             QStringLiteral("Montant par période de paie restante")},
            {QStringLiteral("Vehicles"), QStringLiteral("Véhicules")},
            {QStringLiteral("Serial number"), QStringLiteral("No. de série")},
            // The vehicle window's own wording of the same field.
            {QStringLiteral("Serial # or Unit #"), QStringLiteral("No. de série")},
            {QStringLiteral("Vehicle Cost"), QStringLiteral("Coût du véhicule")},
            {QStringLiteral("Monthly payment"), QStringLiteral("Paiment mensuel")},
            {QStringLiteral("Period payment"), QStringLiteral("Paiement périodique")},
            {QStringLiteral("Vehicle is leased"), QStringLiteral("Location")},
            {QStringLiteral("Lease cost"), QStringLiteral("Coût du location")},
            {QStringLiteral("Acquisition cost"), QStringLiteral("Coût")},
            {QStringLiteral("Average cost"), QStringLiteral("Coût moyen")},
            {QStringLiteral("GST"), QStringLiteral("TPS/TVH")},
            {QStringLiteral("PST"), QStringLiteral("TVP")},
            {QStringLiteral("Calculate &Tax"), QStringLiteral("Calculer les Taxes")},
            {QStringLiteral("Usage and Reimbursements"),
             QStringLiteral("Utilisation et remboursements")},
            {QStringLiteral("Date available"), QStringLiteral("Date disponible")},
            {QStringLiteral("Date returned"), QStringLiteral("Date retournée")},
            {QStringLiteral("Current year\n") + cur, QStringLiteral("L'année courante\n") + cur},
            {QStringLiteral("Planning year\n") + plan,
             QStringLiteral("L'année prochaine\n") + plan},
            {QStringLiteral("Number of days available"),
             QStringLiteral("Nombre de jours de disponibilité")},
            {QStringLiteral("Total kilometres driven"),
             QStringLiteral("Kilomètres parcourus total")},
            {QStringLiteral("Personal kilometres driven"),
             QStringLiteral("Kilomètres parcourus personnel")},
            {QStringLiteral("Reimbursements re. standby charge"),
             QStringLiteral("Remboursements - droit d'usage")},
            {QStringLiteral("Reimbursements re. operating cost"),
             QStringLiteral("Remboursements - frais de fonctionnement")},
            {QStringLiteral("Actual operating cost"),
             QStringLiteral("Les coûts réels de fonctionnement")},
        };
    }();
    return table;
}

// The first case-insensitive match wins. nullopt means the table has no entry, which differs from
// an entry whose French is empty.
std::optional<QString> Lookup(const std::vector<Caption>& table, const QString& key) {
    for (const Caption& c : table)
        if (key.compare(c.key, Qt::CaseInsensitive) == 0) return c.french;
    return std::nullopt;
}

// Menus added to the menu bar without a parent are not children of the window,
// so the menu bar's own tree is walked as well.
void CollectMenuTree(const QList<QAction*>& actions, QSet<QObject*>& items) {
    // The set doubles as the list of visited items, so an action reached twice is handled once. A
    // submenu is added as well as its actions, so that its own title can be set.
    for (QAction* action : actions) {
        if (items.contains(action)) continue;
        items.insert(action);
        if (QMenu* menu = action->menu()) {
            items.insert(menu);
            CollectMenuTree(menu->actions(), items);
        }
    }
}

} // namespace

QString FrenchCaption(const QString& english) {
    // When the caption has no entry, it is returned unchanged.
    return Lookup(ControlCaptions(), english).value_or(english);
}

void FixLanguageMain(QMainWindow* main) {
    try {
        if (!InFrench() || !main) return;
        QSet<QObject*> items;
        // findChildren searches recursively, so this collects every descendant. The set removes
        // duplicates with the menu tree collected next.
        for (QObject* o : main->findChildren<QObject*>())
            items.insert(o);
        // menuWidget() is the menu bar, and its actions lead to the top-level menus.
        if (QWidget* bar = main->menuWidget()) CollectMenuTree(bar->actions(), items);
        for (QObject* item : std::as_const(items)) {
            // Menu entries are matched by object name, so unnamed objects cannot match and are
            // skipped.
            if (item->objectName().isEmpty()) continue;
            const std::optional<QString> french = Lookup(MenuCaptions(), item->objectName());
            if (!french) continue;
            // A QMenu takes the French as its title and a QAction as its text. Other objects with
            // a matching name are left alone.
            if (auto* menu = qobject_cast<QMenu*>(item))
                menu->setTitle(*french);
            else if (auto* action = qobject_cast<QAction*>(item))
                action->setText(*french);
        }
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("KrbW.FixLanguageMain"));
    }
}

void FixLanguageToolBar(QToolBar* toolbar) {
    try {
        if (!InFrench() || !toolbar) return;
        // Each tooltip is replaced only when it has an entry.
        for (QAction* action : toolbar->actions())
            if (const std::optional<QString> french = Lookup(ToolTipCaptions(), action->toolTip()))
                action->setToolTip(*french);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("KrbW.FixLanguageToolBar"));
    }
}

void FixLanguageCaptions(QWidget* window) {
    try {
        if (!InFrench() || !window) return;
        ProgramState& s = State();
        // When no employee is current the name is empty, and the vehicle caption is compared
        // against "Vehicle Information - " alone. With name N, "Vehicle Information - N" becomes
        // "Véhicules - N".
        const QString name =
            s.hasEmployee() ? CStrX(s.rsEmployee->value(QStringLiteral("Name"))) : QString();

        const QString caption = window->windowTitle();
        // Only these three titles are translated, compared ignoring case. Any other title is kept.
        if (caption.compare(QLatin1String("Company Information"), Qt::CaseInsensitive) == 0)
            window->setWindowTitle(QStringLiteral("Compagnies"));
        else if (caption.compare(QLatin1String("Employee Information"), Qt::CaseInsensitive) == 0)
            window->setWindowTitle(QStringLiteral("Employés"));
        else if (caption.compare(QStringLiteral("Vehicle Information - ") + name,
                                 Qt::CaseInsensitive) == 0)
            window->setWindowTitle(QStringLiteral("Véhicules - ") + name);

        // The search is recursive. Labels change their text, group boxes their title, and check
        // boxes, option buttons and push buttons their text. Keys include any & mnemonic, as in
        // "Calculate &Tax".
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (auto* label = qobject_cast<QLabel*>(w)) {
                if (auto french = Lookup(ControlCaptions(), label->text())) label->setText(*french);
            } else if (auto* frame = qobject_cast<QGroupBox*>(w)) {
                if (auto french = Lookup(ControlCaptions(), frame->title()))
                    frame->setTitle(*french);
            } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) ||
                       qobject_cast<QPushButton*>(w)) {
                // The cast holds because each of the three checked classes derives from
                // QAbstractButton.
                auto* button = static_cast<QAbstractButton*>(w);
                if (auto french = Lookup(ControlCaptions(), button->text()))
                    button->setText(*french);
            }
        }
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("KrbW.FixLanguageCaptions"));
    }
}
