// The unary methods of the cloud service, in the order the schema declares them: X(method, request, reply)
// for each, with request and reply named inside namespace TarnoEndpointAPI_gRPC.
//
// One list serves every place that needs a member per method (the client interface, its implementation,
// the fake cloud, mocks), so adding a method to the schema means adding one line here; the compiler then
// checks each line against the generated stub. The bidirectional stream ExchangeData is not in the list:
// it has its own operation.
//
// Thread safety: a macro, no state.
#pragma once

// clang-format off
#define TARNO_ENDPOINT_API_UNARY_METHODS(X) \
  X(GetVATGroups, Empty, VATGroups) \
  X(GetWarehouses, Empty, Warehouses) \
  X(GetWorkPremises, Empty, WorkPremises) \
  X(GetWebConfig, Empty, WebConfig) \
  X(GetPrinterConfigs, Empty, PrinterConfigs) \
  X(GetIntegrationsConfig, Empty, IntegrationsConfig) \
  X(GetBuyers, Empty, Buyers) \
  X(GetBuyersDelta, GetBuyersDeltaRequest, GetBuyersDeltaResponse) \
  X(CreateNewBuyer, Buyer, ConfirmationBuyer) \
  X(UpdateBuyer, Buyer, Buyer) \
  X(GetBuyerData, BuyerTax, ConfirmationBuyer) \
  X(GetUjpRecipients, BuyerTax, UjpRecipients) \
  X(GetEmployees, Empty, Employees) \
  X(GetPredefinedDiscounts, Empty, PredefinedDiscounts) \
  X(GetPaymentTypes, Empty, PaymentTypes) \
  X(GetQuickPaymentTypes, Empty, QuickPaymentTypesConfig) \
  X(GetProducts, Empty, Products) \
  X(GetProductDisplayGroups, Empty, ProductDisplayGroups) \
  X(GetSupergroupDisplayGroups, Empty, SupergroupDisplayGroups) \
  X(GetPriceLists, Empty, PriceLists) \
  X(GetPriceListItems, Empty, PriceListItems) \
  X(GetModificators, Empty, Modificators) \
  X(GetCashRegister, Empty, CashRegisterWithBusinessUnit) \
  X(GetCashRegisterConfiguration, Empty, cashRegisterConfiguration) \
  X(GetCashRegisterStatus, Empty, cashRegisterStatus) \
  X(SendPosIntegrationConfiguration, PosIntegrationConfiguration, Confirmation) \
  X(GetCertificate, Empty, Certificate) \
  X(SendBill, IssuedBill, ConfirmationIssuedBill) \
  X(SendBillV2, IssuedBill, ConfirmationIssuedBillV2) \
  X(SendBillOwnConsumption, IssuedBill, ConfirmationIssuedBillOwnConsumption) \
  X(SendBillOwnConsumptionV2, IssuedBill, ConfirmationIssuedBillOwnConsumption) \
  X(GetBillsFromCloud, Empty, IssuedBills) \
  X(GetBillByUUID, BillUUID, OrderBill) \
  X(GetIssuedBillsByCode, BillCode, IssuedBills) \
  X(GetUpdatedBillsFromCloud, SyncCashRegisterBill, IssuedBillsWithTimeStamp) \
  X(GetUpdatedBillsFromCloudById, SyncCashRegisterBillId, IssuedBills) \
  X(SendUpdatedBills, IssuedBills, Confirmation) \
  X(SendUpdatedBillsV2, IssuedBills, Confirmation) \
  X(SendUpdatedOpenTabs, OpenTabsWithTables, OpenTabsWithTables) \
  X(SyncOpenTabsAndProcessPayments, OpenTabsWithTablesAndProcessPayments, OpenTabsWithTablesAndProcessPayments) \
  X(ChangeBuyerOnIssuedBill, ChangeBuyerRequest, ConfirmationChangeBuyerIssuedBill) \
  X(SyncDeletedBillData, DeletedOrderBills, Confirmation) \
  X(SendDeletedProductsData, DeletedProducts, Confirmation) \
  X(SyncProcessPayments, ProcessPayments, ProcessPayments) \
  X(GetCounters, Empty, Counters) \
  X(SendDataForExchange, ExchangeMessage, Confirmation) \
  X(GetStockForCurrentBusinessUnit, Empty, Stock) \
  X(GetRealTimeStockForCurrentBusinessUnit, Empty, Stock) \
  X(GetHotelRooms, Empty, HotelRooms) \
  X(ChargeRoom, ChargeRequest, Confirmation) \
  X(SayHelloWorld, HelloWorld, HelloWorld) \
  X(SayHelloWorldLongString, LongString, LongString) \
  X(SendPrintRequest, PrintRequest, Confirmation) \
  X(GetLogos, Empty, Logos) \
  X(GetServerTime, Empty, Time) \
  X(GetTipsConfiguration, Empty, Tip) \
  X(GetCourseMenuConfiguration, Empty, CourseMenuConfig) \
  X(GetReturnablePackagingConfiguration, Empty, ReturnablePackagingConfig) \
  X(GetTableColorConfiguration, Empty, TableColorConfig) \
  X(GetResvoConfiguration, Empty, ResvoConfig) \
  X(GetResvoReservedTables, Empty, ResvoReservedTables) \
  X(GetDepositSpecificationConfiguration, Empty, DepositSpecificationConfig) \
  X(GetDepositSpecificationsForToday, DepositSpecifications, DepositSpecifications) \
  X(CreateOrUpdateDepositSpecification, DepositSpecification, Empty) \
  X(SendEmployeeTimeEvents, TimeEventsWithTimestamp, TimeEventsWithTimestamp) \
  X(LogEmployeeTimeEvent, TimeEvent, Empty) \
  X(GetEmployeesSchedules, EmployeeScheduleRequest, EmployeesSchedules) \
  X(SendReturnablePackaging, ReturnablePackagingObject, Empty) \
  X(SendReturnablePackagingIssuedBills, ReturnablePackagingIssuedBills, Empty) \
  X(AddReturnablePackaging, ReturnablePackagingOnBill, Empty) \
  X(GetReturnablePackagingDetailsByCashRegisterId, CashRegisterId, ReturnablePackagingDetails) \
  X(GetReturnablePackagingByPaymentTypesTurnover, CashRegisterId, ReturnablePackagingTurnovers) \
  X(GetReturnablePackagingStatuses, BusinessUnitId, ReturnablePackagingStatuses) \
  X(GetReturnablePackagingStatistics, BusinessUnitId, ReturnablePackagingStatistics) \
  X(GetReturnablePackagingsForBill, BusinessUnitId, ReturnablePackagingsForBill) \
  X(CreateReturnablePackagingIssuedBill, IssuedBill, Empty) \
  X(GetReturnablePackagingPaymentTypes, BusinessUnitId, PaymentTypesOnBill) \
  X(GetActiveWoltOrders, Empty, WoltOrderBills) \
  X(GetWoltOrdersFromTimestamp, TimestampRequest, WoltOrderBills) \
  X(AcceptWoltOrder, WoltAcceptOrder, WoltOrderBill) \
  X(AcceptWoltOrderSelfDelivery, WoltAcceptOrder, WoltOrderBill) \
  X(RejectWoltOrder, WoltUuidWithReason, WoltOrderBill) \
  X(ConfirmWoltPreorder, WoltUuidWithDuration, WoltOrderBill) \
  X(MarkWoltOrderAsReady, WoltUuid, WoltOrderBill) \
  X(MarkWoltOrderAsDelivered, WoltUuid, WoltOrderBill) \
  X(AcceptSelfDeliveryWoltOrder, WoltUuidWithDuration, WoltOrderBill) \
  X(GetVenueStatus, WoltVenueId, WoltVenueData) \
  X(UpdateVenueOnline, WoltVenueIdWithStatus, WoltVenueOnline) \
  X(UpdateOpeningTimes, WoltVenueIdWithOpeningTimes, WoltVenueOpeningTimes) \
  X(GetWoltConfiguration, Empty, WoltConfig) \
  X(GetWoltMenu, Empty, WoltMenuFrontend) \
  X(UpdateWoltMenuItems, WoltMenuChangeItems, Empty) \
  X(UpdateWoltMenuOptions, WoltMenuChangeOptions, Empty) \
  X(GetCashRegisterNotices, Empty, CashRegisterNotices) \
  X(HandlePosIntegrationPayment, PosIntegrationPaymentRequest, PosData) \
  X(HandlePosIntegrationRefund, PosIntegrationRefundRequest, PosData) \
  X(HandlePosIntegrationRevert, PosIntegrationRevertRequest, PosData) \
  X(TestPosIntegrationConfig, Empty, Confirmation) \
  X(SendJournalEvents, JournalEvents, ConfirmationJournalEvents) \
  X(SendGasStationJournalEvents, GasStationJournalEvents, ConfirmationGasStationJournalEvents) \
  X(SendDomsGasStationState, DomsGasStationState, Confirmation)
// clang-format on
