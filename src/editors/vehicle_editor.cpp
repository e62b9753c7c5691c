/*
 * Builds and runs an employee's vehicle form. A table of 24 text boxes drives building, loading,
 * formatting and saving alike, and each box is known by its index in txt_. Loading copies the
 * current vehicle record into the boxes while the loading mark is set. ConfigureForm then enables,
 * hides and captions controls according to the lease flag, the salesperson flag and the province,
 * and FormatData rewrites the texts in display form. A focus-out in eventFilter checks and
 * reformats one box through LeaveField. EditsOK checks the whole form before Update writes one row
 * of values through SaveVehicle, and the flags configuring_, leaving_ and datePending_ keep the
 * handlers from re-entering each other.
 */
#include "vehicle_editor.h"

#include "user_figures.h"

#include "average_cost.h"
#include "captions.h"
#include "conversions.h"
#include "days.h"
#include "error_reporter.h"
#include "open_database.h"
#include "program_state.h"
#include "program_year.h"
#include "prompts.h"
#include "provinces.h"
#include "record_lookup.h"
#include "sales_tax.h"
#include "shell.h"
#include "text_forms.h"
#include "vehicle_records.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The name given to a vehicle whose description is blank, both when it is loaded and when it is
// saved.
QString UnnamedVehicle() {
    return Tr(QStringLiteral("(Unnamed vehicle)"), QStringLiteral("(Nouveau véhicule)"));
}

// A rate typed with a decimal point still reads as meant where decimals take a comma.
QString RateNumberText(const QString& text) {
    QString t = text;
    // Only points are swapped: on a comma locale "9.975" becomes "9,975", and a text typed with a
    // comma is left as it is.
    if (LocaleUsesDecimalComma()) t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

// A percentage as stored: a fraction in four decimals. The division goes through a
// double, so 9.975 is kept as 0.0997.
Currency StoredRate(const QString& percentText) {
    // The percentage is divided by 100 into a fraction, so "7" is stored as 0.07; StoredRate and
    // PercentText are each other's inverse up to rounding.
    return Currency::fromDouble(CCurX(RateNumberText(percentText)).toDouble() / 100.0);
}

// A stored fraction shown as a percentage with two decimals.
QString PercentText(const Currency& fraction) {
    // Multiplying by 100 undoes StoredRate's division, so a stored 0.0997 is shown as 9.97.
    return FormatCur(QVariant::fromValue(fraction * 100));
}

// The date a date field holds; none for a text that is no date or a date outside
// the years a date field takes.
QDate FieldDate(const QString& text) {
    const QDate d = ParseDateText(text);
    // Callers test isValid, so a date outside the allowed years is refused exactly like unreadable
    // text.
    return DateInFieldRange(d) ? d : QDate();
}

// A date field: the date it holds, the empty date when it holds none.
QDate DateOrEmpty(const QString& text) {
    const QDate d = FieldDate(text);
    // Used when saving, so a box with no readable date stores the empty date rather than an
    // invalid QDate.
    return d.isValid() ? d : EmptyDate();
}

// Wraps the parsed amount in a QVariant so it can go into a record value.
QVariant Cur(const QString& text) {
    return QVariant::fromValue(CCurX(text));
}

QLabel* Caption(const QString& text, const char* name) {
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Year headings start with no text, and ConfigureForm fills them in. They are aligned right and
// bottom so they sit over the right-aligned year boxes.
QLabel* YearCaption(const char* name) {
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

VehicleEditor::VehicleEditor(QWidget* parent) : EditorBase(EditorKind::Vehicle, parent) {
    setObjectName(QStringLiteral("Vehicle"));
    setWindowTitle(QStringLiteral("Vehicle Information - ") + EmployeeName());
    BuildToolBar();
    BuildForm();
    // ConfigureForm runs while the loading mark is set, so the handlers connected in BuildForm
    // that test loading() ignore the checks and texts it sets.
    Loading mark(this);
    ConfigureForm();
}

// --- The form --------------------------------------------------------------

QLineEdit* VehicleEditor::AddField(int index, Kind kind, int maxLength) {
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("txt%1").arg(index));
    field->setMaxLength(maxLength);
    // txt_, kinds_ and limits_ share one index, so SetText, FormatData and LeaveField can find a
    // box's kind and typed-length limit from its position.
    txt_[index] = field;
    kinds_[index] = kind;
    limits_[index] = maxLength;

    const QFontMetrics fm(field->font());
    switch (kind) {
    case Kind::Text:
        break;
    case Kind::Rate:
        field->setAlignment(Qt::AlignRight);
        // Rate boxes are narrow and take numbers with decimals but no minus sign, per the key
        // template.
        field->setFixedWidth(fm.horizontalAdvance(QStringLiteral("99,999.99")) + 16);
        FilterKeys(field, QStringLiteral("N+"));
        break;
    default:
        // Dates and figures share the year columns.
        field->setAlignment(Qt::AlignRight);
        field->setFixedWidth(fm.horizontalAdvance(QStringLiteral("(999,999,999)")) + 16);
        // Date boxes and the display box get no key filter. Other figures take whole numbers with
        // no minus sign, so a sign can only arrive by pasting.
        if (kind != Kind::Date && kind != Kind::Display) FilterKeys(field, QStringLiteral("NZ+"));
        break;
    }
    Watch(field);
    return field;
}

// The vehicle's text boxes in the order of txt_ (the indexes the rest of the
// program knows them by): the field each shows, what it holds and how many
// characters it takes. Loading and saving walk this table; the planning-year
// cost (22) only shows a cost and has no field of its own.
const VehicleEditor::Field VehicleEditor::kFields[24] = {
    {"Description", Kind::Text, 40},
    {"SerialNumber", Kind::Text, 20},
    {"DateAvailable", Kind::Date, 32767},
    {"DateReturned", Kind::Date, 32767},
    {"Cost", Kind::Money, 10},
    {"PST", Kind::Money, 10},
    {"GST", Kind::Money, 10},
    {"DaysAvailableCur", Kind::Days, 3},
    {"TotalKmCur", Kind::Km, 9},
    {"PersonalKmCur", Kind::Km, 9},
    {"SBCReimbCur", Kind::Money, 10},
    {"OpCostReimbCur", Kind::Money, 10},
    {"ActualCostCur", Kind::Money, 10},
    {"DaysAvailablePlan", Kind::Days, 3},
    {"TotalKmPlan", Kind::Km, 9},
    {"PersonalKmPlan", Kind::Km, 9},
    {"SBCReimbPlan", Kind::Money, 10},
    {"OpCostReimbPlan", Kind::Money, 10},
    {"ActualCostPlan", Kind::Money, 10},
    {"GSTRate", Kind::Rate, 10},
    {"PSTPlan", Kind::Money, 10},
    {"GSTPlan", Kind::Money, 10},
    {nullptr, Kind::Display, 10},
    {"PSTRate", Kind::Rate, 10},
};

void VehicleEditor::BuildForm() {
    // The boxes are created in table order, so txt_[i] always matches kFields[i].
    for (int i = 0; i < 24; ++i)
        AddField(i, kFields[i].kind, kFields[i].length);
    // The description box is wide enough for about 40 average characters and the serial box for 20
    // digits, matching their typed limits.
    txt_[0]->setMinimumWidth(QFontMetrics(txt_[0]->font()).averageCharWidth() * 40);
    txt_[1]->setMinimumWidth(QFontMetrics(txt_[1]->font()).horizontalAdvance(QString(20, u'8')) +
                             16);
    // Box 22 only shows the planning-year cost; ConfigureForm keeps it disabled as well.
    txt_[22]->setEnabled(false);

    chkLeased = new QCheckBox(QStringLiteral("Vehicle is leased"));
    chkLeased->setObjectName(QStringLiteral("chkLeased"));
    optCostType[0] = new QRadioButton(QStringLiteral("Monthly payment"));
    optCostType[0]->setObjectName(QStringLiteral("optCostType0"));
    optCostType[1] = new QRadioButton(QStringLiteral("Period payment"));
    optCostType[1]->setObjectName(QStringLiteral("optCostType1"));
    cmdCalcTax = new QPushButton(QStringLiteral("Calculate &Tax"));
    cmdCalcTax->setObjectName(QStringLiteral("cmdCalcTax"));
    cmdCalcTax->setAutoDefault(false);

    lblDescription = Caption(QStringLiteral("Description"), "lblDescription");
    lblSerial = Caption(QStringLiteral("Serial # or Unit #"), "lblSerial");
    lblCost = Caption(QStringLiteral("Acquisition cost"), "lblCost");
    lblGST = Caption(QStringLiteral("GST"), "lblGST");
    lblPST = Caption(QStringLiteral("PST"), "lblPST");
    lblGSTPercent = Caption(QStringLiteral("%"), "lblGSTPercent");
    lblPSTPercent = Caption(QStringLiteral("%"), "lblPSTPercent");
    // Hidden for a lease, the rates keep their place so the year columns stay put.
    for (QWidget* w :
         {static_cast<QWidget*>(txt_[19]), static_cast<QWidget*>(txt_[23]),
          static_cast<QWidget*>(lblGSTPercent), static_cast<QWidget*>(lblPSTPercent)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    lblCostYear[0] = YearCaption("lblCostYear0");
    lblCostYear[1] = YearCaption("lblCostYear1");
    lblUsageYear[0] = YearCaption("lblUsageYear0");
    lblUsageYear[1] = YearCaption("lblUsageYear1");
    lblDateAvailable = Caption(QStringLiteral("Date available"), "lblDateAvailable");
    lblDateReturned = Caption(QStringLiteral("Date returned"), "lblDateReturned");
    // Caption texts and object names of the six usage rows, in the same order as boxes 7 to 12 and
    // 13 to 18.
    const char* usage[6][2] = {{"Number of days available", "lblDays"},
                               {"Total kilometres driven", "lblTotalKm"},
                               {"Personal kilometres driven", "lblPersonalKm"},
                               {"Reimbursements re. standby charge", "lblSBCReimb"},
                               {"Reimbursements re. operating cost", "lblOpCostReimb"},
                               {"Actual operating cost", "lblActualCost"}};
    for (int r = 0; r < 6; ++r)
        lblUsage[r] = Caption(QLatin1String(usage[r][0]), usage[r][1]);

    // Description and serial number.
    topGrid_ = new QGridLayout;
    topGrid_->setHorizontalSpacing(12);
    topGrid_->addWidget(lblDescription, 0, 0);
    topGrid_->addWidget(txt_[0], 0, 1);
    topGrid_->addWidget(lblSerial, 1, 0);
    topGrid_->addWidget(txt_[1], 1, 1, Qt::AlignLeft);
    // The stretch in column 2 keeps the description and serial boxes at their own width, packed to
    // the left.
    topGrid_->setColumnStretch(2, 1);

    // Cost: caption | rate | % | current year | planning year.
    fraCost = new QGroupBox(QStringLiteral("Vehicle Cost"));
    fraCost->setObjectName(QStringLiteral("fraCost"));
    costGrid_ = new QGridLayout(fraCost);
    costGrid_->setHorizontalSpacing(12);
    auto* leaseRow = new QHBoxLayout;
    leaseRow->setSpacing(18);
    leaseRow->addWidget(chkLeased);
    leaseRow->addWidget(optCostType[0]);
    leaseRow->addWidget(optCostType[1]);
    leaseRow->addStretch();
    // The lease check box and both payment options share one row that spans all five cost columns.
    costGrid_->addLayout(leaseRow, 0, 0, 1, 5);
    costGrid_->addWidget(lblCostYear[0], 1, 3);
    costGrid_->addWidget(lblCostYear[1], 1, 4);
    costGrid_->addWidget(lblCost, 2, 0);
    // Cost row: box 4 holds the current-year cost and box 22 shows the planning-year cost.
    costGrid_->addWidget(txt_[4], 2, 3, Qt::AlignRight);
    costGrid_->addWidget(txt_[22], 2, 4, Qt::AlignRight);
    costGrid_->addWidget(lblGST, 3, 0);
    // GST row: rate 19, current-year tax 6, planning-year tax 21.
    costGrid_->addWidget(txt_[19], 3, 1);
    costGrid_->addWidget(lblGSTPercent, 3, 2);
    costGrid_->addWidget(txt_[6], 3, 3, Qt::AlignRight);
    costGrid_->addWidget(txt_[21], 3, 4, Qt::AlignRight);
    costGrid_->addWidget(lblPST, 4, 0);
    // PST row: rate 23, current-year tax 5, planning-year tax 20.
    costGrid_->addWidget(txt_[23], 4, 1);
    costGrid_->addWidget(lblPSTPercent, 4, 2);
    costGrid_->addWidget(txt_[5], 4, 3, Qt::AlignRight);
    costGrid_->addWidget(txt_[20], 4, 4, Qt::AlignRight);
    costGrid_->addWidget(cmdCalcTax, 5, 3, 1, 2, Qt::AlignRight);

    // Usage: caption | current year | planning year.
    fraUsage = new QGroupBox(QStringLiteral("Usage and Reimbursements"));
    fraUsage->setObjectName(QStringLiteral("fraUsage"));
    usageGrid_ = new QGridLayout(fraUsage);
    usageGrid_->setHorizontalSpacing(12);
    usageGrid_->addWidget(lblDateAvailable, 0, 0);
    usageGrid_->addWidget(txt_[2], 0, 1, Qt::AlignRight);
    usageGrid_->addWidget(lblDateReturned, 1, 0);
    usageGrid_->addWidget(txt_[3], 1, 1, Qt::AlignRight);
    // An empty 8-pixel row separates the dates from the year headings.
    usageGrid_->setRowMinimumHeight(2, 8);
    usageGrid_->addWidget(lblUsageYear[0], 3, 1);
    usageGrid_->addWidget(lblUsageYear[1], 3, 2);
    // Usage row r shows current-year box 7+r and planning-year box 13+r.
    for (int r = 0; r < 6; ++r) {
        usageGrid_->addWidget(lblUsage[r], 4 + r, 0);
        usageGrid_->addWidget(txt_[7 + r], 4 + r, 1, Qt::AlignRight);
        usageGrid_->addWidget(txt_[13 + r], 4 + r, 2, Qt::AlignRight);
    }

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(14, 12, 14, 14);
    bodyLayout->setSpacing(12);
    bodyLayout->addLayout(topGrid_);
    bodyLayout->addWidget(fraCost);
    bodyLayout->addWidget(fraUsage);
    bodyLayout->addStretch();
    // The frames keep to their contents rather than spreading over a wide window.
    auto* page = new QWidget;
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(body);
    pageLayout->addStretch();

    // A small window scrolls rather than squeezing the fields.
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // toolBar() must already exist, which is why the constructor calls BuildToolBar before
    // BuildForm.
    root->addWidget(toolBar());
    root->addWidget(scroll);

    // Tab order: the cost frame row by row, then each year's column of the usage.
    QWidget* order[] = {txt_[0],    txt_[1],  chkLeased, optCostType[0], optCostType[1], txt_[4],
                        txt_[19],   txt_[6],  txt_[21],  txt_[23],       txt_[5],        txt_[20],
                        cmdCalcTax, txt_[2],  txt_[3],   txt_[7],        txt_[8],        txt_[9],
                        txt_[10],   txt_[11], txt_[12],  txt_[13],       txt_[14],       txt_[15],
                        txt_[16],   txt_[17], txt_[18]};
    // Each widget is chained to the one before it in the 27 entries; box 22 is left out because it
    // is never enabled.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Edits.
    Watch(chkLeased);
    Watch(optCostType[0]);
    Watch(optCostType[1]);
    // A typed date only marks the day counts as pending. The refill happens in LeaveField, so days
    // are not rewritten while a date is half typed.
    for (int i : {2, 3})
        connect(txt_[i], &QLineEdit::textChanged, this, [this] {
            if (!loading() && !formatting()) datePending_ = true;
        });
    // Boxes 11 and 17 hold the operating-cost reimbursements, and ConfigureForm enables or zeroes
    // the actual-cost boxes 12 and 18 from them.
    for (int i : {11, 17})
        connect(txt_[i], &QLineEdit::textChanged, this, [this] {
            if (!loading() && !formatting()) ConfigureForm();
        });
    // Switching between lease and purchase changes which rates apply, so the taxes are
    // recalculated right after the form is reconfigured.
    connect(chkLeased, &QCheckBox::toggled, this, [this] {
        if (loading()) return;
        ConfigureForm();
        CalcTax();
    });
    for (QRadioButton* option : optCostType)
        connect(option, &QRadioButton::toggled, this, [this] {
            // ConfigureForm checks the monthly option itself, and that change is ignored here.
            if (!loading() && !configuring_) ConfigureForm();
        });
    connect(cmdCalcTax, &QPushButton::clicked, this, [this] { CalcTax(); });
}

// Example for the caption width: usage captions 220, cost captions 120, rate box 80, percent sign
// 10, spacing 12. Then rates = 80+12+10+12 = 114 and caption = max(220, 234) = 234. Cost column 0
// becomes 120, and both frames' year columns start 246 pixels in.
void VehicleEditor::AlignColumns() {
    // The caption column of the usage frame is as wide as the captions, rates and
    // percent signs of the cost frame, so both frames' year columns line up.
    auto width = [](QWidget* w) { return w->sizeHint().width(); };
    int usageCaptions = std::max(width(lblDateAvailable), width(lblDateReturned));
    for (QLabel* l : lblUsage)
        usageCaptions = std::max(usageCaptions, width(l));

    const QFontMetrics fm(lblCost->font());
    int costCaptions = 0;
    // Every caption ConfigureForm may show is measured rather than the current text, so the
    // columns do not shift when the lease or province caption changes.
    for (const char* text :
         {"Acquisition cost", "Lease cost", "Average cost", "GST", "HST", "PST"}) {
        const QString english = QLatin1String(text);
        costCaptions = std::max(
            costCaptions, fm.horizontalAdvance(InFrench() ? FrenchCaption(english) : english));
    }
    const int spacing = costGrid_->horizontalSpacing();
    // The rate box has a fixed width, so minimumWidth is that width.
    const int rates = txt_[19]->minimumWidth() + spacing + width(lblGSTPercent) + spacing;
    const int caption = std::max(usageCaptions, costCaptions + rates);
    usageGrid_->setColumnMinimumWidth(0, caption);
    costGrid_->setColumnMinimumWidth(0, caption - rates);

    // The year columns as wide as the widest heading or field.
    int column = txt_[4]->minimumWidth();
    for (QLabel* l : {lblCostYear[0], lblCostYear[1], lblUsageYear[0], lblUsageYear[1]})
        column = std::max(column, width(l));
    for (int c : {3, 4})
        costGrid_->setColumnMinimumWidth(c, column);
    for (int c : {1, 2})
        usageGrid_->setColumnMinimumWidth(c, column);

    // Description and serial number start where the year columns start.
    fraCost->ensurePolished();
    const int inset = fraCost->contentsMargins().left() + costGrid_->contentsMargins().left();
    // Column 0 plus the top grid's spacing then equals the frame inset plus the usage caption
    // column plus its spacing, so the description box starts at the first year column.
    topGrid_->setColumnMinimumWidth(0, caption + inset - topGrid_->horizontalSpacing() + spacing);
}

void VehicleEditor::SetText(int index, const QString& text) {
    // A formatted amount may be longer than what can be typed; it is shown whole.
    QLineEdit* field = txt_[index];
    // Example: a limit of 10 and the formatted text "(1,234,567)" of 11 characters give a limit of
    // 11 until a shorter text is set again.
    const int limit = std::max<int>(limits_[index], static_cast<int>(text.size()));
    // QLineEdit cuts text longer than its maxLength, so the limit is raised before the text goes
    // in.
    if (limit > field->maxLength()) field->setMaxLength(limit);
    field->setText(text);
    // The limit is lowered only after the new text is in, so the old, longer text is never cut
    // while being replaced.
    field->setMaxLength(limit);
}

int VehicleEditor::IndexOf(const QObject* field) const {
    // Callers treat a negative result as an object that is none of the text boxes.
    return BoxIndex(txt_, field);
}

// --- The current employee --------------------------------------------------

bool VehicleEditor::Salesperson() const {
    ProgramState& s = State();
    // With no current employee this is false, so the form behaves as for a non-salesperson.
    return s.hasEmployee() && CB2Chk(s.rsEmployee->value(QStringLiteral("Salesperson"))) == 1;
}

QVariant VehicleEditor::Province() const {
    ProgramState& s = State();
    // A null variant when there is no employee; the tax helpers receive it as is.
    return s.hasEmployee() ? s.rsEmployee->value(QStringLiteral("Prov")) : QVariant();
}

QString VehicleEditor::EmployeeName() const {
    ProgramState& s = State();
    return s.hasEmployee() ? CStrX(s.rsEmployee->value(QStringLiteral("Name"))) : QString();
}

// --- Load, configure, format ----------------------------------------------

bool VehicleEditor::LoadFields() {
    return Guarded(QStringLiteral("Vehicle.LoadFields"), false, [&] {
        // The dirty flag is cleared before the checks, so even a failed load leaves the form
        // marked unchanged.
        setDirty(false);
        ProgramState& s = State();
        RecordSet* rs = s.rsVehicle.get();
        // With no current record the boxes keep their old texts and the result is false.
        if (!rs || rs->isEmpty() || rs->isBOF() || rs->isEOF()) return false;
        loadedNumber_ = CLngX(rs->value(QStringLiteral("VehicleNumber")));
        // Records which vehicle is shown; Update passes Loaded() to SaveVehicle.
        RememberLoaded();
        {
            // While this mark is set, the textChanged and toggled handlers ignore the loaded texts
            // and checks.
            Loading mark(this);
            auto field = [rs](const char* name) { return rs->value(QLatin1String(name)); };
            const bool leased = CB2Chk(field("Leased")) == 1;
            chkLeased->setChecked(leased);
            // Rate boxes and the display box are skipped here; showRate and the code below fill
            // them.
            for (int i = 0; i < 24; ++i) {
                const Field& f = kFields[i];
                if (f.kind == Kind::Date)
                    SetText(i, FormatDate(field(f.name)));
                else if (f.kind != Kind::Rate && f.kind != Kind::Display)
                    SetText(i, CStrX(field(f.name)));
            }
            // A salesperson with a company sees the company's average cost in the planning column,
            // and anyone else sees the vehicle's own cost.
            SetText(22,
                    Salesperson() && s.hasCompany()
                        ? CStrX(QVariant::fromValue(StoredAverageCost(s.rsCompany->row(), false)))
                        : CStrX(field("Cost")));

            // A vehicle that is not leased has neither way of paying chosen.
            const QString costType = CStrX(field("CostType")).trimmed().toUpper();
            // An auto-exclusive radio button cannot be unchecked by setChecked(false), so
            // exclusivity is turned off long enough to clear both options.
            for (QRadioButton* option : optCostType)
                option->setAutoExclusive(false);
            optCostType[0]->setChecked(leased && costType == QLatin1String("M"));
            optCostType[1]->setChecked(leased && costType == QLatin1String("P"));
            for (QRadioButton* option : optCostType)
                option->setAutoExclusive(true);

            // A rate never stored shows the province's rate of the current year.
            const QVariant prov = Province();
            // A stored rate of zero counts as never stored. Example: a province rate of 0.05f
            // times 100 shows as "5" at six significant digits.
            auto showRate = [&](int index, const char* name, float provinceRate) {
                const Currency stored = CCurX(field(name));
                if (stored != Currency())
                    SetText(index, PercentText(stored));
                else
                    SetText(index,
                            QLocale().toString(static_cast<double>(provinceRate * 100.0f), 'g', 6));
            };
            // After the 2015 edition: the rates in force on the day it was bought.
            const std::optional<DayRates> bought =
                RatesOnDay(CStrX(prov).trimmed().toUpper(), DateOrInvalid(field("DateAvailable")));
            // RatesOnDay gives percentages, which are divided by 100 to match the fractions that
            // GSTRate and PSTRate return.
            showRate(19, "GSTRate",
                     bought ? static_cast<float>(bought->gst.toDouble() / 100.0) : GSTRate(prov));
            showRate(23, "PSTRate",
                     bought ? static_cast<float>(bought->pst.toDouble() / 100.0) : PSTRate(prov));
        }
        // A date change pending from the previous vehicle is dropped, so the loaded dates never
        // overwrite the loaded day counts.
        datePending_ = false;
        // Marks the vehicle as changed: the name is stored with the next save.
        if (IsEmptyString(txt_[0]->text())) SetText(0, UnnamedVehicle());
        // Captions and enabling are set before formatting, and both happen after the loading mark
        // has ended.
        ConfigureForm();
        FormatData();
        return true;
    });
}

void VehicleEditor::ConfigureForm() {
    // A call made while configuring returns at once, and the rollback clears the flag even if the
    // body throws.
    if (configuring_) return;
    QScopedValueRollback<bool> busy(configuring_, true);
    GuardedVoid(QStringLiteral("Vehicle.ConfigureForm"), [&] {
        const bool leased = chkLeased->isChecked();
        const bool sman = Salesperson();
        const QVariant prov = Province();
        const bool hst = IsHSTProv(prov);

        setWindowTitle(QStringLiteral("Vehicle Information - ") + EmployeeName());

        // The payment options apply only to a lease, and a lease with neither option chosen
        // defaults to monthly.
        for (QRadioButton* option : optCostType)
            option->setEnabled(leased);
        if (leased && !optCostType[0]->isChecked() && !optCostType[1]->isChecked())
            optCostType[0]->setChecked(true);

        lblCost->setText(leased ? QStringLiteral("Lease cost")
                         : sman ? QStringLiteral("Average cost")
                                : QStringLiteral("Acquisition cost"));

        // A lease pays each year's rates, so only a purchase keeps its own.
        for (QWidget* w :
             {static_cast<QWidget*>(txt_[19]), static_cast<QWidget*>(txt_[23]),
              static_cast<QWidget*>(lblGSTPercent), static_cast<QWidget*>(lblPSTPercent)})
            w->setVisible(!leased);

        // A salesperson's vehicle is taken at the company's average cost.
        for (QWidget* w :
             {static_cast<QWidget*>(lblSerial), static_cast<QWidget*>(txt_[1]),
              static_cast<QWidget*>(lblCost), static_cast<QWidget*>(txt_[4]),
              static_cast<QWidget*>(lblGST), static_cast<QWidget*>(lblPST),
              static_cast<QWidget*>(txt_[6]), static_cast<QWidget*>(txt_[5]),
              static_cast<QWidget*>(chkLeased), static_cast<QWidget*>(cmdCalcTax),
              static_cast<QWidget*>(txt_[19]), static_cast<QWidget*>(txt_[23]),
              static_cast<QWidget*>(lblGSTPercent), static_cast<QWidget*>(lblPSTPercent)})
            w->setEnabled(!sman);
        // Box 22 stays disabled whatever the flags are.
        txt_[22]->setEnabled(false);
        // The planning-year taxes can be typed only for a purchase by a non-salesperson.
        txt_[21]->setEnabled(!leased && !sman);
        txt_[20]->setEnabled(!leased && !sman);

        lblCostYear[0]->setText(QStringLiteral("Current year\n") + CurrentYearText());
        lblCostYear[1]->setText(QStringLiteral("Planning year\n") + PlanningYearText());
        lblUsageYear[0]->setText(CurrentYearText());
        lblUsageYear[1]->setText(PlanningYearText());

        lblGST->setText(hst ? QStringLiteral("HST") : QStringLiteral("GST"));
        lblPST->setText(QStringLiteral("PST"));

        cmdCalcTax->setToolTip(
            InFrench()
                ? QStringLiteral("Calculez TVP à ") + PSTStr(prov) + QStringLiteral(" et ") +
                      (hst ? QStringLiteral("TVH à ") : QStringLiteral("TPS à ")) + GSTStr(prov)
                : QStringLiteral("Calculate PST at ") + PSTStr(prov) + QStringLiteral(" and ") +
                      (hst ? QStringLiteral("HST at ") : QStringLiteral("GST at ")) + GSTStr(prov));

        // The actual operating cost counts only when the employee reimbursed operating costs.
        bool anyReimbursed = false;
        // Example: if box 11 reads 0, box 12 is set to "0" and disabled; a reimbursement in box 17
        // keeps box 18 and the row caption enabled.
        for (int year = 0; year < 2; ++year) {
            const bool reimbursed = CCurX(txt_[year ? 17 : 11]->text()) > Currency();
            anyReimbursed = anyReimbursed || reimbursed;
            QLineEdit* actual = txt_[year ? 18 : 12];
            actual->setEnabled(reimbursed);
            if (!reimbursed && actual->text() != QLatin1String("0"))
                SetText(year ? 18 : 12, QStringLiteral("0"));
        }
        lblUsage[5]->setEnabled(anyReimbursed);

        FixLanguageCaptions(this);
        // Aligned last, because the column widths depend on the year captions set above.
        AlignColumns();
    });
}

void VehicleEditor::FormatData() {
    GuardedVoid(QStringLiteral("Vehicle.FormatData"), [&] {
        // While this mark is set, the rewritten texts neither mark dates as pending nor
        // reconfigure the form.
        Formatting mark(this);
        for (int i = 0; i < 24; ++i) {
            const QString text = txt_[i]->text();
            switch (kinds_[i]) {
            case Kind::Date:
                // A date that cannot be read is left exactly as typed.
                if (const QDate d = FieldDate(text); d.isValid()) SetText(i, FormatDate(d));
                break;
            case Kind::Money:
            case Kind::Display:
                // The display box 22 is formatted as money too. Text, rate and day boxes keep
                // their text.
                SetText(i, FormatCur0(text));
                break;
            case Kind::Km:
                SetText(i, FormatLong(text));
                break;
            default:
                break;
            }
        }
    });
}

// --- Leaving a field -------------------------------------------------------

bool VehicleEditor::eventFilter(QObject* watched, QEvent* event) {
    const int index = IndexOf(watched);
    // Focus moves made while a box is being checked, such as refocusing a refused box, are not
    // treated as leaving it.
    if (index >= 0 && !leaving_) {
        auto* field = txt_[index];
        if (event->type() == QEvent::FocusIn) {
            entered_ = field;
        } else if (event->type() == QEvent::FocusOut && field == entered_ && isVisible()) {
            // Switching to another window or opening a menu does not leave the field.
            // Nor does the window being hidden or taken down.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            const QWidget* to = QApplication::focusWidget();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                reason != Qt::MenuBarFocusReason && to && to->window() == QWidget::window()) {
                entered_ = nullptr;
                QScopedValueRollback<bool> busy(leaving_, true);
                const bool ok = Guarded(QStringLiteral("Vehicle.txt_LostFocus"), true,
                                        [&] { return LeaveField(field); });
                if (!ok) {
                    // Out of range: the focus stays in the field.
                    field->setFocus(Qt::OtherFocusReason);
                    entered_ = field;
                }
            }
        }
    }
    // The event is always passed on and never consumed here.
    return EditorBase::eventFilter(watched, event);
}

bool VehicleEditor::LeaveField(QLineEdit* field) {
    const int index = IndexOf(field);
    if (index < 0) return true;
    const QString text = field->text();
    switch (kinds_[index]) {
    case Kind::Date: {
        Formatting mark(this);
        // The date is reformatted under the mark, so it does not mark a pending date again. A date
        // changed since loading then refills the day counts.
        if (const QDate d = FieldDate(text); d.isValid()) SetText(index, FormatDate(d));
        if (datePending_) RefillDays();
        return true;
    }
    case Kind::Money: {
        // Invalid money returns false, which keeps the focus in the box.
        if (!IsValidCur(text)) return false;
        Formatting mark(this);
        SetText(index, FormatCur0(text));
        // A new current-year cost is copied, already formatted, into the planning-year display.
        if (index == 4) SetText(22, txt_[4]->text());
        return true;
    }
    case Kind::Rate: {
        // Validated after the decimal-point swap, so "9.975" passes on a comma locale.
        if (!IsValidCur(RateNumberText(text))) return false;
        // Shown as it will be stored, to two decimals.
        Formatting mark(this);
        // Example: "9.975" is stored as 0.0997 and shown as 9.97.
        SetText(index, PercentText(StoredRate(text)));
        return true;
    }
    case Kind::Km: {
        // The kilometres are checked against their range, and false keeps the focus in the box.
        if (!WholeInRange(CLngX(text), FieldRanges::Kilometres, QStringLiteral("Kilometres"),
                          QStringLiteral("Les kilomètres")))
            return false;
        Formatting mark(this);
        SetText(index, FormatLong(text));
        return true;
    }
    default:
        // Text and day boxes are accepted as typed here; EditsOK checks the day counts.
        return true;
    }
}

void VehicleEditor::RefillDays() {
    // Days typed by hand stand until a date is changed again.
    const QDate available = FieldDate(txt_[2]->text());
    const QString returnedText = txt_[3]->text().trimmed();
    // An empty returned date counts as the empty date, so a vehicle still in use gets day counts.
    const QDate returned = returnedText.isEmpty() ? EmptyDate() : FieldDate(returnedText);
    // If either date cannot be read, the days and the pending flag stay as they are, so a later
    // date change retries.
    if (!available.isValid() || !returned.isValid()) return;
    Formatting mark(this);
    // Box 7 gets the current-year count and box 13 the planning-year count.
    SetText(7, FormatInt(DaysAvailCur(available, returned)));
    SetText(13, FormatInt(DaysAvailNext(available, returned)));
    datePending_ = false;
}

bool VehicleEditor::FinishEdit() {
    // The box that still holds the focus has not been left, so it is checked here before the whole
    // form is.
    const int index = IndexOf(QApplication::focusWidget());
    if (index < 0) return true;
    // Set so that any focus change inside LeaveField is not handled again by eventFilter.
    QScopedValueRollback<bool> busy(leaving_, true);
    return LeaveField(txt_[index]);
}

// --- Validation and saving -------------------------------------------------

void VehicleEditor::FocusField(int index) {
    // The field left for the faulty one was checked already.
    QScopedValueRollback<bool> busy(leaving_, true);
    txt_[index]->setFocus(Qt::OtherFocusReason);
    // entered_ is set by hand because FocusIn is ignored while leaving_ is set; later leaving this
    // box is still checked.
    entered_ = txt_[index];
}

bool VehicleEditor::Refuse(const QString& text, const std::optional<QString>& title,
                           int focusIndex) {
    MsgBox(text, Buttons::Ok, Icon::Warning, title);
    FocusField(focusIndex);
    // Always false, so a check can fail with return Refuse(...).
    return false;
}

bool VehicleEditor::EditsOK() {
    return Guarded(QStringLiteral("Vehicle.EditsOK"), false, [&] {
        // Checks run in this order: the focused box, the date available, the date returned, their
        // order, the day counts, then the kilometres. The first failure ends the checks.
        if (!FinishEdit()) return false;
        const bool french = InFrench();
        const QString example =
            DateDayFirst()
                ? QStringLiteral("May 31, 1999 as 31-5-99, 31/5/99, 31-may-99, 31/may/99 or "
                                 "1999-05-31 (in figures, the day before the month).")
                : QStringLiteral("May 31, 1999 as 5-31-99, 5/31/99, 31-may-99, 31/may/99 or "
                                 "1999-05-31 (in figures, the month before the day).");
        const QString exemple =
            DateDayFirst()
                ? QStringLiteral(" Par exemple, écrivez le 31 mai 1999 : 31-5-99, 31/5/99, "
                                 "31-mai-99, 31/mai/99 ou 1999-05-31 (en chiffres, le jour "
                                 "avant le mois).")
                : QStringLiteral(" Par exemple, écrivez le 31 mai 1999 : 5-31-99, 5/31/99, "
                                 "31-mai-99, 31/mai/99 ou 1999-05-31 (en chiffres, le mois "
                                 "avant le jour).");
        auto invalidTitle = [&] {
            return french ? QStringLiteral("La date est inadmissible")
                          : QStringLiteral("Invalid Date");
        };

        const QDate available = FieldDate(txt_[2]->text());
        if (!available.isValid())
            return Refuse(
                Tr(QStringLiteral("Enter a valid date available. For example, enter ") + example,
                   QStringLiteral("Écrivez la date disponible dans un format valide.") + exemple),
                invalidTitle(), 2);

        const QString returnedText = txt_[3]->text().trimmed();
        const QDate returned = returnedText.isEmpty() ? EmptyDate() : FieldDate(returnedText);
        if (!returned.isValid())
            return Refuse(
                Tr(QStringLiteral("Enter a valid date returned. For example, enter ") + example,
                   QStringLiteral("Écrivez la date de retour dans un format valide.") + exemple),
                invalidTitle(), 3);

        // An empty returned date skips the order check.
        if (!IsEmptyDate(returned) && returned < available)
            return Refuse(
                Tr(QStringLiteral("Date returned may not be earlier than date available."),
                   QStringLiteral(
                       "La date de retour peut ne pas être antérieure à la date disponible.")),
                french ? std::nullopt : std::optional<QString>(QStringLiteral("Date Out of Range")),
                2);

        // Days: no more than the dates allow; fewer are accepted.
        const struct {
            int field, yearDays, available;
            QString year, title;
        } years[] = {{7, YearDays(true), DaysAvailCur(available, returned), CurrentYearText(),
                      QStringLiteral("Days Available Current Year")},
                     {13, YearDays(false), DaysAvailNext(available, returned), PlanningYearText(),
                      QStringLiteral("Days Available Next Year")}};
        for (const auto& y : years) {
            const int days = CIntX(txt_[y.field]->text());
            // Fewer days than the dates allow are accepted, but not fewer than none
            // (only a paste puts a sign there); more are refused below.
            if (days < 0 &&
                !WholeInRange(days, FieldRanges::DaysAvailable, QStringLiteral("Days available"),
                              QStringLiteral("Les jours de disponibilité"))) {
                FocusField(y.field);
                return false;
            }
            // Example: dates allowing 200 days in a 365-day year give a maximum of 200. A typed
            // 210 is replaced by 200 with a warning and refused.
            const int most = std::min(y.yearDays, y.available);
            if (days <= most) continue;
            const QString m = QLatin1Char(' ') + QString::number(most);
            const QString text =
                french ? QStringLiteral(
                             "A basé la date de mise en disponibilité et la date de retour, "
                             "le nombre maximum des jours de la disponibilité en ") +
                             y.year + QStringLiteral(" est") + m
                       : QStringLiteral("Based on the dates available and returned, the maximum "
                                        "days available in ") +
                             y.year + QStringLiteral(" is") + m + QLatin1Char('.');
            MsgBox(text, Buttons::Ok, Icon::Warning,
                   french ? std::nullopt : std::optional<QString>(y.title));
            SetText(y.field, QString::number(most));
            FocusField(y.field);
            return false;
        }

        for (int year = 0; year < 2; ++year) {
            const int total = year ? 14 : 8, personal = year ? 15 : 9;
            const int32_t totalKm = CLngX(txt_[total]->text());
            // Personal kilometres equal to the total are accepted.
            if (CLngX(txt_[personal]->text()) <= totalKm) continue;
            return Refuse(
                Tr(QStringLiteral("Personal kilometres may not be more than total kilometres."),
                   QStringLiteral("Les kilomètres personnels peuvent ne pas être plus des "
                                  "kilomètres totaux.")),
                french ? std::nullopt
                       : std::optional<QString>(QStringLiteral("Personal Kilometres")),
                totalKm != 0 ? personal : total);
        }
        return true;
    });
}

bool VehicleEditor::Update() {
    ProgramState& s = State();
    try {
        // A blank description is named before it is read into the row, so a saved vehicle always
        // has a name.
        if (IsEmptyString(txt_[0]->text())) SetText(0, UnnamedVehicle());
        RecordSet* rs = s.rsVehicle.get();
        RecordSet* employee = s.rsEmployee.get();
        // Without a vehicle or employee record set nothing is saved and no message is shown.
        if (!rs || !employee) return false;
        auto text = [this](int i) { return txt_[i]->text(); };
        const bool leased = chkLeased->isChecked();
        Row values;
        auto set = [&values](const char* name, const QVariant& v) {
            values.set(QLatin1String(name), v);
        };
        // The display box has no field, so the planning-year cost is never stored from the form.
        for (int i = 0; i < 24; ++i) {
            const Field& f = kFields[i];
            switch (f.kind) {
            case Kind::Text:
                set(f.name, text(i));
                break;
            case Kind::Date:
                set(f.name, DateOrEmpty(text(i)));
                break;
            case Kind::Money:
                set(f.name, Cur(text(i)));
                break;
            case Kind::Days:
                set(f.name, int(CIntX(text(i))));
                break;
            case Kind::Km:
                set(f.name, CLngX(text(i)));
                break;
            case Kind::Rate:
                set(f.name, QVariant::fromValue(StoredRate(text(i))));
                break;
            case Kind::Display:
                break;
            }
        }
        set("Leased", leased);
        set("CostType", !leased                       ? QStringLiteral("C")
                        : optCostType[0]->isChecked() ? QStringLiteral("M")
                                                      : QStringLiteral("P"));
        // The vehicle and the employee's current vehicle are stored together or not at all.
        const int32_t number = static_cast<int32_t>(SaveVehicle(*rs, *employee, Loaded(), values));
        // The saved vehicle becomes the loaded one, so the next save updates it.
        RememberLoaded();
        setDirty(false);

        // Only when the employee window is open is the vehicle record set reopened and moved back
        // to the saved number.
        if (RecordEditor* e = TheShell() ? TheShell()->editor(EditorKind::Employee) : nullptr) {
            // The employee window's list and benefit figures follow the saved vehicle.
            OpenVehicleRecordset();
            FindVehicle(*s.rsVehicle, number);
            // The form is reloaded only if that number is not the vehicle it already shows.
            if (loadedNumber_ != number) LoadFields();
            e->ConfigureForm();
        }
        return true;
    } catch (const std::exception& e) {
        // On failure both record sets are refreshed. An error from refreshing is swallowed, so the
        // original error is the one reported.
        for (RecordSet* r : {s.rsVehicle.get(), s.rsEmployee.get()})
            if (r) try {
                    r->refresh();
                } catch (...) {
                }
        HandleError(e, QStringLiteral("Vehicle.UpdateVehicle"));
        ShowStoredAfterConflict(e);
        return false;
    }
}

void VehicleEditor::NewRecord() {
    GuardedVoid(QStringLiteral("Vehicle.NewVehicle"), [&] {
        // Cancel in either save prompt stops before anything is added.
        if (AskSave() == Answer::Cancel || AskSaveEmployee() == Answer::Cancel) return;
        ProgramState& s = State();
        // The new row takes its starting values from the company row, the current employee and the
        // salesperson flag.
        AddVehicle(*s.rsVehicle,
                   NewVehicleValues(s.rsCompany->row(), s.currentEmployeeNumber(), Salesperson()));

        // Stored at once with its name and the province's rates, then shown as stored.
        LoadFields();
        // The first load fills the boxes, including the unnamed name and the province's rates.
        // Update stores them, and the second load shows them as stored.
        if (Update()) LoadFields();
        if (RecordEditor* e = TheShell() ? TheShell()->editor(EditorKind::Employee) : nullptr)
            e->MoveInVehicleList();
        ConfigureForm();
        FormatData();
        // The description text is selected, so typing replaces the placeholder name.
        txt_[0]->setFocus(Qt::OtherFocusReason);
        txt_[0]->selectAll();
    });
}

void VehicleEditor::CalcTax() {
    GuardedVoid(QStringLiteral("Vehicle.cmdCalcTax_Click"), [&] {
        SalesTaxInput in;
        in.cost = txt_[4]->text();
        in.leased = chkLeased->isChecked();
        in.gstRate = RateNumberText(txt_[19]->text());
        in.province = Province();
        in.available = FieldDate(txt_[2]->text());
        const QString returned = txt_[3]->text().trimmed();
        in.returned = returned.isEmpty() ? EmptyDate() : FieldDate(returned);
        // Only a purchase uses a price band's provincial rate; a lease goes straight to the
        // calculation.
        if (!in.leased) {
            // A passenger vehicle whose price puts it in a band of higher rates
            // pays the band's rate, which the rate box then shows.
            UserFigures figures(State().Db);
            bool unknown = false;
            // When the band lookup reports an unknown figure, a warning is shown and the taxes are
            // left unchanged.
            if (const std::optional<Currency> band =
                    PassengerPstRate(CStrX(in.province).trimmed().toUpper(), in.available,
                                     CCurX(in.cost), figures.lookup(), &unknown)) {
                SetText(23, QLocale().toString(band->toDouble(), 'g', 6));
            } else if (unknown) {
                MsgBox(figures.declined(InFrench()), Buttons::Ok, Icon::Warning);
                return;
            }
        }
        // Read after the band rate may have been written into box 23.
        in.pstRate = RateNumberText(txt_[23]->text());
        const SalesTaxResult tax = CalculateSalesTax(in);
        // Current-year GST and PST go to boxes 6 and 5, and the planning-year amounts to 21 and
        // 20.
        SetText(6, tax.gst);
        SetText(5, tax.pst);
        SetText(21, tax.gstPlan);
        SetText(20, tax.pstPlan);
        // The new tax amounts count as an edit of the record.
        MarkChanged();
    });
}

QString VehicleEditor::SaveQuestion() const {
    return Tr(QStringLiteral("Do you want to save changes to Vehicle record?"),
              QStringLiteral("Voulez-vous enregistrer les modifications apportées au véhicle?"));
}

RecordSet* VehicleEditor::Records() const {
    // The vehicle record set, which may be null.
    return State().rsVehicle.get();
}

void VehicleEditor::AfterMove() {
    // LoadFields already configures and formats when it succeeds; these calls also cover a move
    // that leaves no current record.
    LoadFields();
    ConfigureForm();
    FormatData();
    // The employee window's list follows, rather than the tree.
    if (RecordEditor* e = TheShell() ? TheShell()->editor(EditorKind::Employee) : nullptr)
        e->MoveInVehicleList();
}
