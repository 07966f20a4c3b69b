// Fixed keys for the protective-code tests, generated once with the openssl tool. They sign nothing real.
#pragma once

namespace Fiscalization::testing {

// 2048-bit RSA, unencrypted PKCS#8 DER, standard base64.
inline constexpr char kRsaKeyPkcs8[] =
    "MIIEvgIBADANBgkqhkiG9w0BAQEFAASCBKgwggSkAgEAAoIBAQCtMcNhhMBClU9PcZDuGtlJgZVq/eP2Wv3eHtFfyDjWT289F2VV"
    "Um4k1P3NYsXIQACM14tyimqzGb9IOfZPuhPy1AzkCMgInQk67veGY1Hr38afw+JPkc7R+UqJPUEY2cXyBk87APHRE+/L6SYZqDXB"
    "UU5+8RFyDix6Za1+j6jPStpnLaP60hTundl2GrB/PQ9g4V2NpcUgjUlUGHTdA/KdunHQhVqrMtWobJsAG/EIRWw9hFrtIK1ucrvt"
    "2q7A0H377rq+K6a8E117JwNgw0dJ2PWpOpm9NmGf/X/h9LAXxdO/Xk/suh32DsgpMrajcc5fe4oEBp2GNCfwYj4DB/4RAgMBAAEC"
    "ggEAFO+kTOxJenMGopWZnbLYq+JSf9u/nBbtQ9XJXRD8z+lLyuCCYyFDB8hIgvSq8HVOK7hdlsPFOK/G1/ILxKD7itnX0hP+rE3h"
    "YQKkoNXuP/ttzP/WomQ/klHWkQb60Mh4fXSGTN1lHe9RSD6/mI/lKaCMwtsczwMIHOagJaGzmBUir8kZgh+SHg9cxaNzaUag+KpG"
    "55qNVGDwSvNFhHJQLEBIdh6xNdteDvLX4miUMNPap74vCqRzyq0wM2Y/P4NNSw0qP+01ZFf0H+FDkZ4cJNUSagcXwQuey09NmGAB"
    "fO6D4dJJkd+Yu7TiYw2HIvm/wj7w+RPG2eH0EMC8BMw33QKBgQDyNKhvd8AozsLFfEJSXfGO/UbRoziJcO+UztoruiFMOuy8zMK6"
    "9BUdMOk6vszlS7Yon9udtxBieE3tYJ3oMiaeYNDij4qpj9SNbqZxMg9FhFJhfXpJ+rhan/5G0PskFDnwBzOBz9KHC6pAWYbQD/jz"
    "V+MuBuvH5q/9KFiqCkKU7QKBgQC3Duzb7pWaOGH+n9n3M9V1WCX+3mYw2t4od4Ye8XdrhAgqF3Vyf47CA3Xfxj3snPJrnAQtvg66"
    "S5+IEFhkKzMFQ72gsiogqPl50OsxYaYH3VmvxZ9XlVZkKeWmP+6SmZB3zcejBmaOWcRxlMgpSc7NqwA3u1JNySznmhXQ9qetNQKB"
    "gQDIbAihTK+nVQjZUGy1KeXU1ANBQFZtbRXjxpPEsV4SbYQu6yWMfKPoJuwoX3C/oToYPcgGp1CYm0Ko1lV0qeNJFYZkpDEzBMD3"
    "VAPJEYqPlOJyp9mE1EKvQ0uvoAjhnxceZ2cY2Tc15tI4M50aGM2B2E02biW3ok4pJ7TO6HSWNQKBgBKmdaFOpHVK60j61kUmRcgn"
    "y+80j2rI0buDuelrJoSQthg7vZ6FunCv05GR6/swXk5yXcafR3bZf45oQ+kosZEGvsohfMNJE+nCTEQCs9y3Q4zx8HMG5v9beWc/"
    "ujm7ZYmfMIi+fTJhmO8NfnseZvBzTJlg/1ind2i9PR3GE31FAoGBALd9ul3qDMX3pqjurUBBrwXaQpXnTKPjjzelrwJAFXIcGMhk"
    "6UoS/7jgxokDLp2op3WXz2bjrd2/4Loq9NHxAA8/gyxU0epwnyGJqn53wGaxBIA3tbcOskNQmrQM/Ol1uFKFBpb8tU1zA00LBsas"
    "u2RjxBdyLdn6cWdvLxeU5hb8"    ;

// P-256 EC key in the same form: a valid key of the wrong kind.
inline constexpr char kEcKeyPkcs8[] =
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg2P3gkAgDy4x/YKB/E4iRIqSpJozQZo6lDvDpuOPyd++hRANCAASt"
    "2Lky9myFUk5g9yAlykDYzeBMu083i+lWDOz4+NrfHBg3O8bY7VkbIa7EDEu2n6gy6XoiHF+8gFVkG1AqkU7i"    ;

}  // namespace Fiscalization::testing
