// Signed images: the signature block byte by byte, the verdicts, and forged images
// refused by the simulated device itself, with nothing committed.

#include "bytes.h"
#include "crc32.h"
#include "device.h"
#include "flasher.h"
#include "forgeries.h"
#include "key_file.h"
#include "simulated_wire.h"
#include "temp_dir.h"
#include "update_bench.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace flash;

// Bytes as PROTOCOL.md gives them, written out by hand.
std::string Hand(std::initializer_list<int> bytes)
{
    std::string out;
    for (const int byte : bytes)
        out += static_cast<char>(byte);
    return out;
}

TEST(SignatureBlock, IsLaidOutByteByByte)
{
    const std::string keyId = Hand({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
    std::string signature;
    for (int i = 0; i < 64; ++i)
        signature += static_cast<char>(0xA0 + i % 16);
    const std::string golden = Hand({'V', 'D', 'S', 'G', 0x01, 0x01, 0x00, 0x00}) + keyId + signature;
    ASSERT_EQ(golden.size(), 80U);
    EXPECT_EQ(EncodeSignatureBlock({keyId, signature}), golden);
    SignatureBlock parsed;
    std::string error;
    ASSERT_TRUE(ParseSignatureBlock(golden, parsed, error)) << error;
    EXPECT_EQ(parsed.keyId, keyId);
    EXPECT_EQ(parsed.signature, signature);

    const auto why = [](const std::string& bytes) {
        SignatureBlock ignored;
        std::string reason;
        EXPECT_FALSE(ParseSignatureBlock(bytes, ignored, reason));
        return reason;
    };
    EXPECT_EQ(why(""), "has no signature block");
    EXPECT_EQ(why(golden.substr(0, 79)), "has a signature block of 79 bytes, not 80");
    EXPECT_EQ(why("VDSX" + golden.substr(4)), "has no signature block (no VDSG mark)");
    EXPECT_EQ(why(golden.substr(0, 4) + '\x02' + golden.substr(5)), "has a signature block of a kind this utility does not know");
    EXPECT_EQ(why(golden.substr(0, 5) + '\x02' + golden.substr(6)), "has a signature block of a kind this utility does not know");
}

TEST(SignedImageHeader, IsFormatTwoAndTheBlockFollowsThePayload)
{
    // A VD4-NW image of 3 bytes "abc", version 1.07, as the header table lays it out.
    std::string golden = Hand({'V', 'D', 'F', 'W', 0x02, 0x00, 0x03, 0x00, '1', '.', '0', '7', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               0x03, 0x00, 0x00, 0x00,   // payload length
                               0xC2, 0x41, 0x24, 0x35}); // CRC-32 of "abc"
    PutU32(golden, Crc32(golden.data(), 32));
    Image image;
    image.header = {ImageKind::Firmware, 3, "1.07", 3, 0x352441C2U, 2};
    EXPECT_EQ(EncodeHeader(image.header), golden);

    image.payload = "abc";
    image.signature = std::string(kSignatureBlockSize, 'S');
    const std::string file = golden + "abc" + image.signature;
    EXPECT_EQ(ImageFileBytes(image), file);
    Image decoded;
    std::string error;
    ASSERT_TRUE(DecodeImage(file, decoded, error)) << error;
    EXPECT_EQ(decoded.header.format, 2);
    EXPECT_EQ(decoded.payload, "abc");
    EXPECT_EQ(decoded.signature, image.signature);

    // The format before signatures still reads, without a block, and is never authentic.
    std::string old = golden.substr(0, 32);
    old[4] = 0x01;
    PutU32(old, Crc32(old.data(), 32));
    ASSERT_TRUE(DecodeImage(old + "abc", decoded, error)) << error;
    EXPECT_EQ(decoded.header.format, 1);
    EXPECT_EQ(CheckImage(MakerTrust(), decoded), Authenticity::Unsigned);
}

TEST(WireFormat, IdentEndsWithTheBootStateAndBeginCarriesTheSignatureBlock)
{
    const std::string version = Hand({'1', '.', '0', '6', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const std::string loader = Hand({'r', 'o', 'm', '-', '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const std::string ident = Hand({0x03, 0x00, 0x00, 0x00, 0x04, 0x00}) + loader + version + Hand({0x01});
    ASSERT_EQ(ident.size(), kIdentSize);
    EXPECT_EQ(EncodeIdent({3, Stage::BootRom, 0x40000, "rom-1", "1.06", BootState::Reverted, "S7"}),
              ident + Hand({0x02, 'S', '7'}));
    Ident decoded {};
    ASSERT_TRUE(DecodeIdent(ident, decoded)); // as a device made before serial numbers gives it
    EXPECT_EQ(decoded.bootState, BootState::Reverted);
    EXPECT_FALSE(DecodeIdent(ident.substr(0, 38), decoded)); // as it was before the boot state
    std::string unknownState = ident;
    unknownState.back() = 3;
    EXPECT_FALSE(DecodeIdent(unknownState, decoded));

    const Image image = SignedImage(ImageKind::Firmware, 3, "1.06", "abc");
    const std::string begin = EncodeHeader(image.header) + Hand({0x01}) + image.signature;
    EXPECT_EQ(EncodeBegin({image.header, Encoding::Deflate, image.signature}), begin);
    BeginRequest request;
    std::string error;
    ASSERT_TRUE(DecodeBegin(begin, request, error)) << error;
    EXPECT_EQ(request.signature, image.signature);
    ASSERT_TRUE(DecodeBegin(begin.substr(0, kImageHeaderSize + 1), request, error)) << error; // unsigned: the device judges
    EXPECT_TRUE(request.signature.empty());
    EXPECT_FALSE(DecodeBegin(begin + "x", request, error));
}

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

TEST(Signing, IsStandardEd25519AndSha256)
{
    // RFC 8032, 7.1, test 1: the empty message; FIPS 180-2's "abc".
    const KeyPair key{FromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60"),
                      FromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a")};
    const std::string signature = FromHex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e06522490155"
                                          "5fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
    EXPECT_EQ(Sign(key, ""), signature);
    EXPECT_TRUE(Verify(key.publicKey, "", signature));
    EXPECT_FALSE(Verify(key.publicKey, "x", signature));
    EXPECT_EQ(Sha256Of("abc"), FromHex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST(Signing, VerifiesWhatTheMakerSignedAndNamesEveryOtherVerdict)
{
    const Image genuine = SignedImage(ImageKind::Firmware, 3, "1.06", "payload");
    EXPECT_EQ(CheckImage(MakerTrust(), genuine), Authenticity::Genuine);
    EXPECT_EQ(CheckImage(TrustedKeys(), genuine), Authenticity::UnknownKey);
    TrustedKeys both = MakerTrust();
    both.Add(OtherKey().publicKey);
    EXPECT_EQ(CheckImage(both, SignedImage(ImageKind::Firmware, 3, "1.06", "payload", OtherKey())), Authenticity::Genuine);
    for (const Forgery& forgery : Forgeries(MakerKey()))
        EXPECT_STREQ(AuthenticityText(CheckImage(MakerTrust(), forgery.image)), forgery.reason) << forgery.name;
}

TEST(KeyFiles, RoundTripAndRefuseWhatIsNotAKey)
{
    KeyPair read;
    std::string error;
    ASSERT_TRUE(ParsePrivateKey(PrivateKeyText(MakerKey()), read, error)) << error;
    EXPECT_EQ(read.privateKey, MakerKey().privateKey);
    EXPECT_EQ(read.publicKey, MakerKey().publicKey);
    std::vector<std::string> keys;
    ASSERT_TRUE(ParsePublicKeys("# the maker's\n\n" + PublicKeyText(MakerKey().publicKey, "maker") +
                                    PublicKeyText(OtherKey().publicKey, ""),
                                keys, error))
        << error;
    EXPECT_EQ(keys, (std::vector<std::string>{MakerKey().publicKey, OtherKey().publicKey}));
    keys.clear();
    EXPECT_FALSE(ParsePublicKeys(PrivateKeyText(MakerKey()), keys, error));
    EXPECT_EQ(error, "line 1 is not a public key");
    EXPECT_FALSE(ParsePublicKeys("# nothing\n", keys, error));
    EXPECT_EQ(error, "holds no public key");
    EXPECT_FALSE(ParsePrivateKey(PublicKeyText(MakerKey().publicKey, "maker"), read, error));
}

FlashJob GenuineJob() { return SignedJob("1.06", std::string(6000, 'f'), std::string(3000, 'p')); }

class ForgedFirmware : public ::testing::TestWithParam<Forgery> {};

TEST_P(ForgedFirmware, IsRefusedByTheDeviceWithNothingCommitted)
{
    UpdateBench bench(3, "1.00");
    bench.job = GenuineJob();
    bench.job.firmware = GetParam().image;
    EXPECT_EQ(bench.Update(), kRefused) << bench.log;
    EXPECT_NE(bench.log.find("the device refuses VD4-NW.bin: not authentic: " + std::string(GetParam().reason) +
                             "; the device keeps its old firmware"),
              std::string::npos)
        << bench.log;
    EXPECT_EQ(bench.store->Bootable()->header.version, "1.00");
    bench.device.PowerCycle();
    EXPECT_EQ(bench.device.TakeMessages().back(), "Vandrel4 Network booted firmware 1.00");
}

INSTANTIATE_TEST_SUITE_P(Forgeries, ForgedFirmware, ::testing::ValuesIn(Forgeries(MakerKey())),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ForgedLoaders, AreRefusedBeforeTheyRunAndTheNextStageIsNotReached)
{
    for (const bool cold : {true, false}) {
        UpdateBench bench(3, "1.00");
        bench.job = GenuineJob();
        Image& loader = cold ? bench.job.coldLoader : bench.job.pilotLoader;
        loader.payload[10] ^= 1;
        loader.header.payloadCrc = Crc32(loader.payload.data(), loader.payload.size());
        EXPECT_EQ(bench.Update(), kRefused) << bench.log;
        EXPECT_NE(bench.log.find(std::string("the device refuses the ") + (cold ? "cold" : "pilot") +
                                 " loader: not authentic: altered after signing"),
                  std::string::npos)
            << bench.log;
        EXPECT_EQ(bench.device.CurrentStage(), cold ? Stage::BootRom : Stage::ColdLoader);
        EXPECT_EQ(bench.store->Bootable()->header.version, "1.00");
    }
}

TEST(ForgedFirmware, AnotherMakersImageIsTakenOnceTheDeviceTrustsItsKey)
{
    TempDir dir;
    std::string error;
    std::optional<FlashStore> store = FlashStore::Open(dir / "flash", 3, FlashSizeOf(3), "1.00", error);
    TrustedKeys rom = MakerTrust();
    rom.Add(OtherKey().publicKey);
    FakeClock clock;
    Device device(*store, 3, rom, clock);
    FlashJob job = GenuineJob();
    job.firmware = SignedImage(ImageKind::Firmware, 3, "1.07", std::string(5000, 'o'), OtherKey());
    SimulatedWire wire(device, clock, job.baud);
    std::ostringstream out;
    Flasher flasher(wire, clock, out, out, [] { return false; });
    EXPECT_EQ(flasher.Run(job), kSuccess) << out.str();
    EXPECT_EQ(store->Bootable()->header.version, "1.07");
}

} // namespace
