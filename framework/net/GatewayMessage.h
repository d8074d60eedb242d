// The gateway protocol: command ids, error and close enumerations, and the message bodies.
#pragma once

#include <cstdint>

#include "framework/message/VPacketBase.h"

namespace TavoBasic::Net {

// Defines what the session and the gateway exchange: command numbers, result and close codes, and
// the bodies that carry them. MutilSession looks at the main id first and, for
// MDM_GW_GatewayServer, picks the body type from the sub id. A successful CMD_GW_S_ResultBind3
// supplies ids for a ClientConnectKey, which goes back inside CMD_GW_C_Register2; the other bodies
// report results and closes. A body passes its own type to VPacket and lists its members in
// Fields(), so a new member belongs in both places.
struct GatewayMessage {
    static constexpr int MDM_KN_COMMAND = 0;
    static constexpr int SUB_KN_DETECT_SOCKET = 1;
    static constexpr int SUB_KN_VALIDATE_SOCKET = 2;
    static constexpr int MDM_GW_GatewayServer = 300;
    static constexpr int SUB_GW_C_Register2 = 302;
    static constexpr int SUB_GW_C_HeartGateway2 = 304;
    static constexpr int SUB_GW_S_ResultBind3 = 401;
    static constexpr int SUB_GW_S_ResultBind2 = 402;
    static constexpr int SUB_GW_S_ResultRegister3 = 403;
    static constexpr int SUB_GW_S_ResultRegister2 = 404;
    static constexpr int SUB_GW_S_CloseConnect3 = 408;
    static constexpr int SUB_GW_S_CloseConnect2 = 409;
    static constexpr int SUB_GW_S_HeartGateway2 = 410;
};

struct PlatformMessage {
    static constexpr int MDM_CS_Platform = 400;
    // This and the next constant share the value 1, so the number alone does not tell which of the
    // two is meant.
    static constexpr int SUB_CS_C_HeartLogic = 1;
    static constexpr int SUB_CS_S_HeartLogic = 1;
    static constexpr int SUB_CS_C_MessageError = 4;
};

// The values index the name table in GatewayErrorTypeName, so a new one needs its name at the same
// position there.
enum GatewayErrorType : uint8_t {
    GatewayErrorType_Success = 0,
    GatewayErrorType_IsGateway = 1,
    GatewayErrorType_NotGateway = 2,
    GatewayErrorType_Virtual = 3,
    GatewayErrorType_NotVirtual = 4,
    GatewayErrorType_ExistSocket = 5,
    GatewayErrorType_UnExistSocket = 6,
    GatewayErrorType_ExistID = 7,
    GatewayErrorType_ConnectFull = 8,
    GatewayErrorType_Active = 9,
    GatewayErrorType_UnActive = 10,
    GatewayErrorType_Disconnect = 11,
    GatewayErrorType_IndexError = 12,
    GatewayErrorType_SizeError = 13,
    GatewayErrorType_ConnectFail = 14,
    GatewayErrorType_OutLimit = 15,
    GatewayErrorType_SendFail = 16,
    GatewayErrorType_IPUnsame = 17,
    GatewayErrorType_OtherException = 18,
};
// "GatewayErrorType_ConnectFull", or the number for an unknown value.
std::string GatewayErrorTypeName(uint8_t value);

// CloseReasonCode adds the first three values to 300002, so renumbering them changes the codes the
// session reports: ClientClose, 2, becomes 300004.
enum CloseConnectReason : uint8_t {
    CloseConnectReason_ServerClose = 0,
    CloseConnectReason_ServerDisconnect = 1,
    CloseConnectReason_ClientClose = 2,
    CloseConnectReason_OtherException = 3,
};

// 300002 + reason for the three known reasons, else 300005.
inline int32_t CloseReasonCode(uint8_t reason) { return reason < 3 ? 300002 + reason : 300005; }

// The session reads nIDSocketGateway3 == 0 as no key yet. It fills both socket ids from the first
// successful bind and rewrites nIDGateway3 for each connection that registers.
struct ClientConnectKey : VPacket<ClientConnectKey> {
    uint32_t nIDSocketGateway3 = 0;
    uint32_t nIDSocketClient = 0;
    uint16_t nIDGateway3 = 0;
    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(ClientConnectKey, nIDSocketGateway3),
                                   SALON_FIELD(ClientConnectKey, nIDSocketClient),
                                   SALON_FIELD(ClientConnectKey, nIDGateway3));
    }
};

struct CMD_GW_C_Register2 : VPacket<CMD_GW_C_Register2> {
    ClientConnectKey nKey;
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(CMD_GW_C_Register2, nKey)); }
};

// An eError other than Success closes the one connection it came on; the ids are taken only while
// the session has none.
struct CMD_GW_S_ResultBind3 : VPacket<CMD_GW_S_ResultBind3> {
    GatewayErrorType eError = GatewayErrorType_Success;
    uint32_t nIDSocketGateway3 = 0;
    uint32_t nIDSocketClient = 0;
    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(CMD_GW_S_ResultBind3, eError),
                                   SALON_FIELD(CMD_GW_S_ResultBind3, nIDSocketGateway3),
                                   SALON_FIELD(CMD_GW_S_ResultBind3, nIDSocketClient));
    }
};

// A failure here closes all of the session's connections, unlike one in CMD_GW_S_ResultBind3.
struct CMD_GW_S_ResultBind2 : VPacket<CMD_GW_S_ResultBind2> {
    GatewayErrorType eError = GatewayErrorType_Success;
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(CMD_GW_S_ResultBind2, eError)); }
};

// A failure closes only the connection it arrived on, with GatewayClose_RegisterFail3.
struct CMD_GW_S_ResultRegister3 : VPacket<CMD_GW_S_ResultRegister3> {
    GatewayErrorType eResult = GatewayErrorType_Success;
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(CMD_GW_S_ResultRegister3, eResult)); }
};

// A failure closes all connections, with GatewayClose_RegisterFail2.
struct CMD_GW_S_ResultRegister2 : VPacket<CMD_GW_S_ResultRegister2> {
    GatewayErrorType eResult = GatewayErrorType_Success;
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(CMD_GW_S_ResultRegister2, eResult)); }
};

// Closes the one connection it arrived on.
struct CMD_GW_S_CloseConnect3 : VPacket<CMD_GW_S_CloseConnect3> {
    CloseConnectReason eReason = CloseConnectReason_ServerClose;
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(CMD_GW_S_CloseConnect3, eReason)); }
};

// Shuts the whole session down through GoRemoteShut, which gives the other registered connections
// some time before they close.
struct CMD_GW_S_CloseConnect2 : VPacket<CMD_GW_S_CloseConnect2> {
    CloseConnectReason eReason = CloseConnectReason_ServerClose;
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(CMD_GW_S_CloseConnect2, eReason)); }
};

}  // namespace TavoBasic::Net
