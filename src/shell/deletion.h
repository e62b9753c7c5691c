#pragma once

// Company, Employee and Vehicles, Delete. Each deletion with what belongs to the
// deleted record is one transaction: it happens whole or not at all.
void CompanyDelete();
void EmployeeDelete();
void VehiclesDelete();
