// The service's named errors. Each is one shared value; callers recognise it with
// err.Is(InternalErrors::ErrNotFound), never by its text. Handlers map them to HTTP statuses.
//
// The texts are what callers and front ends see and must stay exactly as written (the trailing space of
// ErrWrongTypeOfIncrement included). Two errors may share a text (ErrCantEditTable and
// ErrNoPermissionEditTable) and are still told apart by identity.
//
// Thread safety: immutable values, safe to read from any thread after static initialisation.
#pragma once

#include "libs/platform/errors/error.h"

namespace InternalErrors {

// A by-key read of the store found no value.
inline const platform::Error ErrNotFound = platform::Error::New("not found");

// A bill uuid the store cannot file a bill's records under: none at all, or longer than the store's
// longest key (DataStructures/identifiers.h). The request is at fault, not the store.
inline const platform::Error ErrBillUuidRequired = platform::Error::New("bill uuid required");
inline const platform::Error ErrBillUuidTooLong = platform::Error::New("bill uuid too long");

// Refusals of business rules and permission checks; not reported to the error tracker.
inline const platform::Error ErrBuyerMissing = platform::Error::New("Buyer is missing");
inline const platform::Error ErrCantDeleteBill =
    platform::Error::New("user does not have permissions to delete this bill");
inline const platform::Error ErrCantEditTable =
    platform::Error::New("user does not have permissions to edit this table");
inline const platform::Error ErrCantIssueBill =
    platform::Error::New("user does not have permissions to issue this bill");
inline const platform::Error ErrDepositSpecificationEditingDisabled =
    platform::Error::New("editing of a submitted cash-up is disabled");
inline const platform::Error ErrDisabledPaymentTypesOnBill = platform::Error::New("disabled-payment-types-on-bill");
inline const platform::Error ErrEmployeeNotExist = platform::Error::New("Zaposleni ne obstaja");
inline const platform::Error ErrEmptyProductName = platform::Error::New("product name cannot be empty");
// A copy of an issued bill takes its number from its first payment type; a bill without one can't be copied.
inline const platform::Error ErrIssuedBillWithoutPaymentTypes =
    platform::Error::New("issued bill has no payment types to number its copy by");
inline const platform::Error ErrNameChangeNotAllowed = platform::Error::New("product name cannot be changed");
inline const platform::Error ErrNegativeStartAmount =
    platform::Error::New("cash-up start amount cannot be negative");
inline const platform::Error ErrNoConnection = platform::Error::New("no connection");
inline const platform::Error ErrNoPermissionAddDiscount =
    platform::Error::New("user does not have permissions to add discount");
inline const platform::Error ErrNoPermissionEditOrderedItems =
    platform::Error::New("user does not have permissions to edit ordered items");
inline const platform::Error ErrNoPermissionEditTable =
    platform::Error::New("user does not have permissions to edit this table");
inline const platform::Error ErrNoPermissionForUpdateBill =
    platform::Error::New("You don't have permission to update this bill");
inline const platform::Error ErrNoPermissionForViewBill =
    platform::Error::New("You don't have permission to view this bill");
inline const platform::Error ErrNoPermissionToggleFuelPumpState =
    platform::Error::New("user does not have permissions to toggle fuel pump state");
inline const platform::Error ErrNoSelfTransfer = platform::Error::New("Prenos na samega sebe ni mogoč");
inline const platform::Error ErrNoneExistentPrintingLocation = platform::Error::New("nonexistent printing location");
inline const platform::Error ErrNotAllowedEvent = platform::Error::New("event is not allowed");
// Issuing refusals and failures, in the words the front ends show.
inline const platform::Error ErrPaymentUnprocessed = platform::Error::New("payment failed as unprocessed");
inline const platform::Error ErrPaidAmountMismatch =
    platform::Error::New("Plačana in izračunana vrednost se ne ujemata.");
inline const platform::Error ErrConnectionFailed = platform::Error::New("Prišlo je do napake pri povezavi");
inline const platform::Error ErrOwnConsumptionWithBuyer =
    platform::Error::New("Lastna poraba ne sme imeti dodanega kupca");
inline const platform::Error ErrOwnConsumptionPrices =
    platform::Error::New("Prišlo je do napake pri pridobivanju cen za lastno porabo");
inline const platform::Error ErrPrintingSecondBill =
    platform::Error::New("Prišlo je do napake pri tiskanju drugega računa");
inline const platform::Error ErrIssueWithoutPayments = platform::Error::New("bill has no payments");
inline const platform::Error ErrTipVatGroupMissing = platform::Error::New("tip settings have no VAT group");
inline const platform::Error ErrPrintingFailed = platform::Error::New("Prišlo je do napake pri tiskanju računa");
inline const platform::Error ErrStartTimeAfterEndTime = platform::Error::New("start time is after end time");
inline const platform::Error ErrTableNotFound = platform::Error::New("Poslana miza ne obstaja");
// The same refusal as the split of bills words it (all lower case).
inline const platform::Error ErrSplitTableNotFound = platform::Error::New("poslana miza ne obstaja");
inline const platform::Error ErrTablesRequireClosure =
    platform::Error::New("open tables must be closed before ending work");
inline const platform::Error ErrTimeLimitForReversalExceeded = platform::Error::New("time limit for reversal exceeded");
inline const platform::Error ErrTimeLimitToChangeBuyerExceeded =
    platform::Error::New("time limit to change buyer exceeded");
inline const platform::Error ErrTimeLimitToChangePaymentTypeExceeded =
    platform::Error::New("time limit to change payment type exceeded");
inline const platform::Error ErrUnmappedProducts = platform::Error::New("unmapped products or options");
inline const platform::Error ErrWrongTypeOfIncrement = platform::Error::New("wrong type of increment ");
// A buyer created here that the cloud already had: the local record was replaced by the cloud's.
inline const platform::Error ErrBuyerUpdatedFromCloud = platform::Error::New("Stranka je bila posodobljena iz oblaka");

// Refusals of the PIN time log; the front ends know them by their texts.
inline const platform::Error ErrTimeLogUnknownPin = platform::Error::New("uporabnik s takim pinom ne obstaja");
inline const platform::Error ErrTimeLogWorkStarted = platform::Error::New("uporabnik se ni prijavil");
inline const platform::Error ErrTimeLogNotAtWork = platform::Error::New("uporabnik ni prijavljen");
inline const platform::Error ErrTimeLogLunchStarted = platform::Error::New("uporabnik je že aktiviral malico");
inline const platform::Error ErrTimeLogLunchNotStarted = platform::Error::New("uporabnik ni začel malice");
inline const platform::Error ErrTimeLogWorkNotStarted = platform::Error::New("uporabnik še ni prijavljen");
inline const platform::Error ErrTimeLogLunchNotEnded = platform::Error::New("uporabnik še ni zaključil malice");

// Ends of the cloud link's command-stream keeper: the installation may not have the stream now (not
// adopted, first download not done, register disabled), or the stream was ended on request.
inline const platform::Error ErrSyncingDisabled = platform::Error::New("syncing is disabled");
inline const platform::Error ErrStreamCanceled = platform::Error::New("stream canceled");

// The full catalogue download: another download holds the refresh lock; a data set came back empty where
// the register cannot work without it.
inline const platform::Error ErrAlreadyInProgress = platform::Error::New("Database is already being refreshed");
inline const platform::Error ErrEmptyDocument = platform::Error::New("empty document");

// Buyer look-up by tax number: neither the store nor the cloud knows a buyer with that tax number.
inline const platform::Error ErrBuyerNotFoundByTaxNumber =
    platform::Error::New("Kupca z podano davčno številko ni mogoče najti");

// Issued-bill queries: a search reaching further back than the store keeps confirmed bills.
inline const platform::Error ErrIssuedBillsRetention =
    platform::Error::New("issued bills are only stored locally for the last 90 days");

// Reversal bills: the bill has a reversal already (a bill has at most one).
inline const platform::Error ErrAlreadyReversed = platform::Error::New("already-reversed");

// Cashless wallet payments: the wallet service's answers, and what the register refuses before calling it.
inline const platform::Error ErrKastrelCashlessUnauthorized = platform::Error::New("KC UNAUTHORIZED");
inline const platform::Error ErrKastrelCashlessHolderBlocked = platform::Error::New("KC HOLDER BLOCKED");
inline const platform::Error ErrKastrelCashlessHolderNotFound = platform::Error::New("KC HOLDER NOT FOUND");
inline const platform::Error ErrKastrelCashlessTransactionNotFound = platform::Error::New("KC TRANSACTION NOT FOUND");
inline const platform::Error ErrKastrelCashlessInsufficientFunds = platform::Error::New("KC INSUFFICIENT FUNDS");
inline const platform::Error ErrKastrelCashlessNotReversible = platform::Error::New("KC NOT REVERSIBLE");
inline const platform::Error ErrKastrelCashlessPaymentFailed = platform::Error::New("KC PAYMENT FAILED");
inline const platform::Error ErrKastrelCashlessRfidNotValid = platform::Error::New("KC RFID INVALID");
inline const platform::Error ErrKastrelCashlessTransactionMissing = platform::Error::New("KC TRANSACTION MISSING");
inline const platform::Error ErrKastrelCashlessConfigNotFound =
    platform::Error::New("kastrel cashless config not found");
inline const platform::Error ErrCashlessIntegrationDisabled = platform::Error::New("cashless integration is disabled");

// Card-scheme payments: the payment type has no card-scheme settings; the scheme answered with a status
// other than 200.
inline const platform::Error ErrMyCardsConfigNotFound = platform::Error::New("my cards config not found");
inline const platform::Error ErrHttpRequestFailed = platform::Error::New("http request failed");

// Payment types and process payments on bills: an issued bill's new payments do not add up to its total.
inline const platform::Error ErrPaymentsSumNotMatching = platform::Error::New("payments sum not matching bill total");

// Returnable packaging returns and the packaging bill: a return names no payment type to pay the deposit
// back with; a packaging type's tax rate leaves nothing to divide by (-100 % or below).
inline const platform::Error ErrReturnablePackagingNoPaymentType =
    platform::Error::New("returnable packaging return has no payment type");
inline const platform::Error ErrReturnablePackagingInvalidTaxRate =
    platform::Error::New("returnable packaging type has an invalid tax rate");

// Payments on bills through the card terminal, the card scheme and the wallet: the bill holds no process
// payment of the payment type; the register or the payment type does not use the integration; a negative
// amount where negative sales are not allowed.
inline const platform::Error ErrProcessPaymentNotFound = platform::Error::New("process payment not found");
inline const platform::Error ErrPosIntegrationDisabled = platform::Error::New("pos integration is disabled");
inline const platform::Error ErrNegativeSaleNotEnabled = platform::Error::New("negative sale not enabled");

// Card-scheme payments on bills: the card code missing; the scheme's refusals of a card.
inline const platform::Error ErrCardCodeNotValid = platform::Error::New("MK CARD CODE INVALID");
inline const platform::Error ErrInsufficientMojekarteFunds = platform::Error::New("MK INSUFFICIENT FUNDS");
inline const platform::Error ErrMojekarteInvalidCard = platform::Error::New("MK INVALID CARD");

// The forecourt: its client and the fuel lines of bills.
inline const platform::Error ErrCashRegisterNotMappedToGasStations =
    platform::Error::New("cash register not mapped to gas");
inline const platform::Error ErrDOMSControllerNotReady = platform::Error::New("DOMS controller not ready");
inline const platform::Error ErrGasProductNotFoundOrMapped = platform::Error::New("gas product not found or mapped");
inline const platform::Error ErrDOMSNotReadyForFuelOrder =
    platform::Error::New("cannot finish order: fuel pump not ready for this cash register");
inline const platform::Error ErrFuelPumpTransactionNotFound = platform::Error::New("fuel pump transaction not found");
inline const platform::Error ErrInvalidDOMSTransactionId = platform::Error::New("invalid doms transaction id");
inline const platform::Error ErrInvalidDOMSFuelPumpId = platform::Error::New("invalid doms fuel pump id");
// A transaction can be sold once: not while another open bill holds it, nor while an issued bill that
// sold it waits for its clear.
inline const platform::Error ErrFuelPumpTransactionOnAnotherBill =
    platform::Error::New("fuel pump transaction is already on another bill");
inline const platform::Error ErrFuelPumpTransactionAwaitingClear =
    platform::Error::New("fuel pump transaction is already sold and waits to be cleared");
// A transaction whose volume is below one line-quantity unit (0.01), or whose volume or money due is no
// number, can't be priced as a line.
inline const platform::Error ErrFuelPumpTransactionUnsellable =
    platform::Error::New("fuel pump transaction volume or amount cannot be sold");
// The controller's transaction at issue is not the one the fuel line was made from (grade, volume or money).
inline const platform::Error ErrFuelPumpTransactionChanged =
    platform::Error::New("fuel pump transaction differs from the fuel line on the bill");

}  // namespace InternalErrors
