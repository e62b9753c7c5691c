/*
 * Carries out the delete commands for the current company, employee or vehicle. Each checks that
 * there is something to delete, then asks for confirmation unless DeleteWithoutAsking is set. A
 * company that still has employees is always confirmed. After the delete, the record set moves to
 * a neighbouring record, the dependent record set is reopened, change signals go out where the
 * code emits them, and any open editor reloads or is hidden. On an exception the record set is
 * requeried before the error is reported.
 */
#include "deletion.h"

#include "company_records.h"
#include "conversions.h"
#include "employee_records.h"
#include "error_reporter.h"
#include "open_database.h"
#include "program_state.h"
#include "shell.h"
#include "vehicle_records.h"

namespace {

// After a deletion: the next record, or the last when the deleted one was last.
void MoveAfterDelete(RecordSet& rs) {
    // If the move runs past the end while records remain, MoveLast lands on the new last record.
    // When the set is empty it stays at EOF.
    rs.MoveNext();
    if (rs.isEOF() && !rs.isEmpty()) rs.MoveLast();
}

// An open editor whose record is gone is hidden.
void ReloadOrHide(EditorKind kind) {
    // Without a shell there are no editors. When LoadFields returns false, that editor is hidden.
    Shell* shell = TheShell();
    if (!shell) return;
    if (RecordEditor* e = shell->editor(kind))
        if (!e->LoadFields()) shell->hideEditor(kind);
}

} // namespace

void CompanyDelete() {
    ProgramState& s = State();
    try {
        if (!s.hasCompany()) {
            MsgBox(Tr(QStringLiteral("There are no companies on file."),
                      QStringLiteral("Il n'y a aucune compagnie.")));
            return;
        }
        const QString name = CStrX(s.rsCompany->value(QStringLiteral("Name1")));
        // The count is the number of records in rsEmployee, or zero when it is not open.
        const int employees = s.rsEmployee ? s.rsEmployee->RecordCount() : 0;
        // With employees present, confirmation is asked even when DeleteWithoutAsking is set. A
        // second warning appears for more than one employee: 5 gives " 5 employee records will be
        // permanently deleted. Are you sure?".
        if (employees > 0) {
            if (!ConfirmNo(
                    Tr(QStringLiteral("OK to delete the company %1 and all its employee records?"),
                       QStringLiteral("Voulez-vous supprimer la compagnie %1 et tous les "
                                      "renseignements des employés?"))
                        .arg(name)))
                return;
            if (employees > 1 &&
                !ConfirmNo(
                    QLatin1Char(' ') + QString::number(employees) +
                        Tr(QStringLiteral(
                               " employee records will be permanently deleted. Are you sure?"),
                           QStringLiteral(" employés seront supprimés. Êtes-vous sûr?")),
                    Tr(QStringLiteral("Delete Current Company?"),
                       QStringLiteral("Supprimer La Compagnie Courante?"))))
                return;
        } else if (!s.DeleteWithoutAsking &&
                   !ConfirmNo(Tr(QStringLiteral("OK to delete company %1?"),
                                 QStringLiteral("Voulez-vous supprimer la compagnie %1?"))
                                  .arg(name))) {
            return;
        }
        DeleteCompany(*s.rsCompany);
        // The move comes first so that companyChanged and the employee record set reopened after
        // it refer to the new current company.
        MoveAfterDelete(*s.rsCompany);
        emit s.companyChanged();
        OpenEmployeeRecordset();
        emit s.recordsChanged();
        ReloadOrHide(EditorKind::Company);
    } catch (const std::exception& e) {
        // The record sets show the file as it now is.
        if (s.rsCompany) s.rsCompany->Requery();
        HandleError(e, QStringLiteral("MainScrn.mnuCompanyDelete_Click"));
    }
}

void EmployeeDelete() {
    ProgramState& s = State();
    try {
        if (!s.hasCompany()) {
            MsgBox(Tr(QStringLiteral("There are no employees on file."),
                      QStringLiteral("Il n'y a aucune employé.")));
            return;
        }
        if (!s.hasEmployee()) {
            MsgBox(Tr(QStringLiteral("There are no employees on file for the current company."),
                      QStringLiteral("Il n'y a aucune employé pour la compagnie courante.")));
            return;
        }
        // Only the confirmation wording depends on whether the employee has vehicles.
        const bool hasVehicles = s.rsVehicle && !s.rsVehicle->isEmpty();
        if (!s.DeleteWithoutAsking &&
            !ConfirmNo(
                hasVehicles
                    ? Tr(QStringLiteral(
                             "OK to delete the current employee and associated vehicles?"),
                         QStringLiteral(
                             "Voulez-vous supprimer l'employé courant et les véhicules associés?"))
                    : Tr(QStringLiteral("OK to delete the current employee?"),
                         QStringLiteral("Voulez-vous supprimer le employé courant?"))))
            return;
        DeleteEmployee(*s.rsEmployee);
        // The move, the signal and the reopened vehicle set follow the same order as for
        // companies.
        MoveAfterDelete(*s.rsEmployee);
        emit s.employeeChanged();
        OpenVehicleRecordset();
        emit s.recordsChanged();
        ReloadOrHide(EditorKind::Employee);
    } catch (const std::exception& e) {
        if (s.rsEmployee) s.rsEmployee->Requery();
        HandleError(e, QStringLiteral("MainScrn.mnuEmployeeDelete_Click"));
    }
}

void VehiclesDelete() {
    ProgramState& s = State();
    try {
        if (!s.hasCompany()) {
            MsgBox(Tr(QStringLiteral("There are no vehicles on file."),
                      QStringLiteral("Il n'y a aucune véhicule.")));
            return;
        }
        // The vehicle record set must be open, not empty, and positioned on a record, neither EOF
        // nor BOF.
        if (!s.hasEmployee() || !s.rsVehicle || s.rsVehicle->isEmpty() || s.rsVehicle->isEOF() ||
            s.rsVehicle->isBOF()) {
            MsgBox(Tr(QStringLiteral("There are no vehicles on file for the current employee."),
                      QStringLiteral("Il n'y a aucune véhicule pour l'employé courant.")));
            return;
        }
        if (!s.DeleteWithoutAsking &&
            !ConfirmNo(Tr(QStringLiteral("OK to delete the current vehicle?"),
                          QStringLiteral("Voulez vouz supprimer le véhicule courant?"))))
            return;
        DeleteVehicle(*s.rsVehicle);
        MoveAfterDelete(*s.rsVehicle);
        // Unlike the other deletions, this path emits no signals. The vehicle set is reopened, the
        // vehicle editor is reloaded or hidden, and an open employee editor reruns ConfigureForm.
        OpenVehicleRecordset();
        ReloadOrHide(EditorKind::Vehicle);
        if (Shell* shell = TheShell())
            if (RecordEditor* e = shell->editor(EditorKind::Employee)) e->ConfigureForm();
    } catch (const std::exception& e) {
        // The vehicle record set is requeried before the error is reported.
        if (s.rsVehicle) s.rsVehicle->Requery();
        HandleError(e, QStringLiteral("MainScrn.mnuVehiclesDelete_Click"));
    }
}
