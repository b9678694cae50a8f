#pragma once
// A fault the simulated coolers do not offer: the characteristic lookup of the next connects
// fails. The test binary that links lookup_fault.cpp is linked with
// -Wl,--wrap=WCHBLEGetCharacteristicByUUID, so the bridge's calls pass through here on their
// way to the real BLE layer.
namespace thermlink::test {

void SetCharacteristicLookupFails(bool fails);

}  // namespace thermlink::test
