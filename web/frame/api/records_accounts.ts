// How the account, administration and release records of the web API are read (see
// decode/fields for what a default and a required field mean).
import * as v from 'valibot';
import {
  count,
  dictionary,
  id,
  listOf,
  oneOf,
  optionalCount,
  optionalListOf,
  optionalRecord,
  optionalText,
  record,
  requiredNumber,
  text,
  type Decoder,
} from '../decode/fields';
import { GreenlightPitchRecord, PitchVoteRecord } from './records_community';

const nonEmptyText = () => v.pipe(v.string(), v.nonEmpty());

// The signed-in account. An unknown role reads as the one new accounts get, which grants the
// least; an access level the page does not know grants nothing on that title.
const currentUserFields = {
  id: id(),
  email: text(),
  displayName: text(),
  globalRole: oneOf(['admin', 'user', 'playtester'], 'playtester'),
  projectAccess: dictionary(v.picklist(['admin', 'developer', 'playtester'])),
  tovrenBucks: count(),
  avatarUrl: optionalText(),
  createdAt: optionalText(),
};
export const CurrentUserRecord = record(currentUserFields);
export type CurrentUser = v.InferOutput<typeof CurrentUserRecord>;

// The account a sign-in signs in is taken only as the web API describes it: a field it sends
// must be of the type the page reads it as (absent ones take their defaults). A reply of other
// values is no account the page could act as ("x" for every field): the sign-in fails, rather
// than keeping a token and an account the next request would contradict.
const orNull = <S extends v.GenericSchema>(schema: S) => v.optional(v.nullable(schema));
const SignedInAccountCheck = v.looseObject({
  email: v.optional(v.string()),
  displayName: orNull(v.string()),
  globalRole: v.optional(v.picklist(['admin', 'user', 'playtester'])),
  projectAccess: v.optional(v.record(v.string(), v.unknown())),
  tovrenBucks: v.optional(v.union([v.pipe(v.number(), v.finite()), v.pipe(v.string(), v.regex(/^[+-]?\d+(\.\d+)?$/))])),
  avatarUrl: orNull(v.string()),
  createdAt: orNull(v.string()),
});
export const AuthReplyRecord = record({ token: nonEmptyText(), user: v.pipe(SignedInAccountCheck, CurrentUserRecord) });
export type AuthReply = v.InferOutput<typeof AuthReplyRecord>;
export const MeReplyRecord = record({ user: CurrentUserRecord });
export const ProfileReplyRecord = record({ user: CurrentUserRecord, token: optionalText() });
export const AvatarReplyRecord = record({ avatarUrl: nonEmptyText(), user: v.fallback(v.optional(CurrentUserRecord), undefined) });
export type AvatarReply = v.InferOutput<typeof AvatarReplyRecord>;
export const UserReceiptRecord = record({ user: v.fallback(v.optional(CurrentUserRecord), undefined) });

// An account of the studio's team list. Its role is shown and kept as the web API has it, so
// that an administrator sees (and does not overwrite) a role this page does not know.
export const AdminUserRecord = record({
  ...currentUserFields,
  globalRole: text('playtester'),
  projectAccess: dictionary(v.string()),
});
export type AdminUser = v.InferOutput<typeof AdminUserRecord>;

export const CollaboratorRecord = record({ userId: id(), displayName: text(), avatarUrl: optionalText() });
export type Collaborator = v.InferOutput<typeof CollaboratorRecord>;
export const CreatedUserRecord: Decoder<{ userId: string }> = record({ userId: id() });
export const NewBalanceRecord: Decoder<{ newBalance: number }> = record({ newBalance: requiredNumber() });
export const GrantReplyRecord: Decoder<{ collaborator?: { displayName: string } }> = record({
  collaborator: optionalRecord({ displayName: text() }),
});
export const BucksReplyRecord = record({ balance: count(), transactions: listOf(v.unknown()) });
export type BucksReply = v.InferOutput<typeof BucksReplyRecord>;

// One version of a title's pitch with its votes; both counts may be absent in a reply.
export const PitchVersionEntryRecord = record({
  pitch: GreenlightPitchRecord,
  totalVotes: optionalCount(),
  recentVotes: optionalListOf(PitchVoteRecord),
});
export type PitchVersionEntry = v.InferOutput<typeof PitchVersionEntryRecord>;

export const LauncherReleaseRecord = record({
  id: id(),
  version: text(),
  buildNumber: count(),
  downloadUrl: text(),
  sizeBytes: count(),
  releaseNotes: text(),
  publishedAt: text(),
});
export type LauncherRelease = v.InferOutput<typeof LauncherReleaseRecord>;
export const ReleaseReplyRecord = record({ release: LauncherReleaseRecord });

export const StorageSummaryRecord: Decoder<{ totalBytes: number }> = record({ totalBytes: count() });
export const UploadStartRecord: Decoder<{ uploadId: string; key: string }> = record({ uploadId: nonEmptyText(), key: nonEmptyText() });
export const UploadPartRecord: Decoder<{ etag: string }> = record({ etag: nonEmptyText() });
// The build's address is what the title's channel records; a completion without one is no build.
export const UploadResultRecord = record({ downloadUrl: nonEmptyText(), sizeBytes: count() });
export type BuildUploadResult = v.InferOutput<typeof UploadResultRecord>;
