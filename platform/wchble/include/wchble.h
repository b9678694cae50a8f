#ifndef POLARUNE_WCHBLE_H
#define POLARUNE_WCHBLE_H
/*
 * The Bluetooth LE layer the bridge talks through: a C library of our own with the calling
 * conventions of the cooler's vendor library (status byte 0 = success, 524-byte device
 * records, 16-bit UUIDs, a notification callback on the layer's own thread). Two backends
 * sit behind it: BlueZ over D-Bus, and simulated coolers. POLARUNE_SIM_WORLD picks one when
 * WCHBLEInit first runs: unset = BlueZ; "demo" or a world file path = simulation.
 */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define WCHBLE_NAME_SIZE 260
#define WCHBLE_ID_SIZE 100
#define WCHBLE_RECORD_SIZE 524
#define WCHBLE_MAX_DEVICES 260 /* the records array of WCHBLEEnumDevice holds this many */
#define WCHBLE_MAX_UUIDS 100   /* the UUID lists of the two lookups hold this many */

typedef struct WCHBLEDeviceRecord {
  char name[WCHBLE_NAME_SIZE]; /* offset 0: NUL-terminated device name */
  char id[WCHBLE_ID_SIZE];     /* offset 260: NUL-terminated identifier WCHBLEOpenDevice takes */
  unsigned char reserved[WCHBLE_RECORD_SIZE - WCHBLE_NAME_SIZE - WCHBLE_ID_SIZE];
} WCHBLEDeviceRecord;

typedef void* WCHBLEHandle;

/* Called on the layer's own notification thread for every notification of a registered
 * characteristic: (context given at registration, bytes, byte count). */
typedef void (*WCHBLENotifyCallback)(void* context, const uint8_t* data, int32_t length);

/* Prepares the backend. Safe to call more than once; returns 0 on success. */
uint8_t WCHBLEInit(void);

/* Non-zero when the system Bluetooth radio is on. */
int32_t WCHBLEIsBluetoothOpened(void);

/* Scans for scanTimeMs milliseconds, blocking, then fills `records` from the start (the array
 * must hold WCHBLE_MAX_DEVICES records) and stores the number found in *count (its value on
 * entry is not used). filterName: a NUL-terminated name filter, "" for none. */
uint8_t WCHBLEEnumDevice(uint32_t scanTimeMs, const char* filterName, WCHBLEDeviceRecord* records,
                         int32_t* count);

/* Opens (connects) the device whose identifier is the NUL-terminated text in deviceId (at
 * most WCHBLE_ID_SIZE bytes are read). reserved must be NULL. Returns NULL on failure. */
WCHBLEHandle WCHBLEOpenDevice(const char* deviceId, void* reserved);

/* Fills `uuids` (room for WCHBLE_MAX_UUIDS) with the device's 16-bit service UUIDs. */
uint8_t WCHBLEGetAllServicesUUID(WCHBLEHandle device, uint16_t* uuids, int32_t* count);

/* Fills `uuids` (room for WCHBLE_MAX_UUIDS) with the characteristics of one service. */
uint8_t WCHBLEGetCharacteristicByUUID(WCHBLEHandle device, uint16_t serviceUuid, uint16_t* uuids,
                                      int32_t* count);

/* With a callback: deliver every notification of the characteristic to it, with `context`.
 * With NULL: stop notifications. */
uint8_t WCHBLERegisterReadNotify(WCHBLEHandle device, uint16_t serviceUuid,
                                 uint16_t characteristicUuid, WCHBLENotifyCallback callback,
                                 void* context);

/* Writes `length` bytes to the characteristic. writeType 1 = write with response. */
uint8_t WCHBLEWriteCharacteristic(WCHBLEHandle device, uint16_t serviceUuid,
                                  uint16_t characteristicUuid, uint32_t writeType,
                                  const uint8_t* data, int32_t length);

/* Closes the device; the handle is invalid afterwards. */
uint8_t WCHBLECloseDevice(WCHBLEHandle device);

/* An addition of this layer: the signal strength (dBm) of the device with the NUL-terminated
 * identifier deviceId as the last scan that reported one saw it. Returns 0 and fills *rssi,
 * or non-zero when no scan reported a strength for it (the backend gives none, or the device
 * was not seen). */
uint8_t WCHBLEGetRssi(const char* deviceId, int16_t* rssi);

#ifdef __cplusplus
}
#endif

#endif
