#pragma once

#include <string_view>

namespace Services::Backend {

/// The public half of the development store key. Its private half ships in assets/dev/ for the
/// sandbox store, so anyone can sign receipts for it: a title holding this key takes receipts
/// only where the operator allows it (the client's embedded backend, or bumper-backend
/// --dev-store-key).
inline constexpr std::string_view kDevelopmentStorePublicKey = R"(-----BEGIN PUBLIC KEY-----
MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEA6VqxNBVnuNMdvOkgW1yc
RGzvbnqb9T1X9iPYzBX6ZHpH+/iOL+hdhDnZ/aEET5IOD3ggf5rhZIB0FRRG7vIT
+H0Gg2iem40TIpFzM3e5ZoNuaOVBQHep22PVL88IiBiFqCE/59xZ4ka8vaLqs8uB
+ulQau5ud6GRiICzqvwspR9g0LajYZWuawfiwNwenqAJzPj3y+m9qFj1Sk/g/AXd
6s76pGr0yuRO+P9xWyxQyhwIbgUDMO9xDErVpB5tJ9ZjZojx2XM9P7wQcmC59o7s
SBpfH8BVMkdZ9MZh0bxEAmci9ur2cr+ktqRnrioFiDBq7gyvbQ9vO1rR/xFSzKrR
wQIDAQAB
-----END PUBLIC KEY-----
)";

}  // namespace Services::Backend
