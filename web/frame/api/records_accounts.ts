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
import type { AdminUser, BucksReply, Collaborator, PitchVersionEntry } from './admin';
import { GreenlightPitchRecord, PitchVoteRecord } from './records_community';
import type { AuthReply, AvatarReply, BuildUploadResult, CurrentUser, LauncherRelease, ProfileReply } from './types';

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
export const CurrentUserRecord: Decoder<CurrentUser> = record(currentUserFields);

export const AuthReplyRecord: Decoder<AuthReply> = record({ token: nonEmptyText(), user: CurrentUserRecord });
export const MeReplyRecord: Decoder<{ user: CurrentUser }> = record({ user: CurrentUserRecord });
export const ProfileReplyRecord: Decoder<ProfileReply> = record({ user: CurrentUserRecord, token: optionalText() });
export const AvatarReplyRecord: Decoder<AvatarReply> = record({ avatarUrl: nonEmptyText(), user: v.fallback(v.optional(CurrentUserRecord), undefined) });
export const UserReceiptRecord: Decoder<{ user?: CurrentUser }> = record({ user: v.fallback(v.optional(CurrentUserRecord), undefined) });

// An account of the studio's team list. Its role is shown and kept as the web API has it, so
// that an administrator sees (and does not overwrite) a role this page does not know.
export const AdminUserRecord: Decoder<AdminUser> = record({
  ...currentUserFields,
  globalRole: text('playtester'),
  projectAccess: dictionary(v.string()),
});

export const CollaboratorRecord: Decoder<Collaborator> = record({ userId: id(), displayName: text(), avatarUrl: optionalText() });
export const CreatedUserRecord: Decoder<{ userId: string }> = record({ userId: id() });
export const NewBalanceRecord: Decoder<{ newBalance: number }> = record({ newBalance: requiredNumber() });
export const GrantReplyRecord: Decoder<{ collaborator?: { displayName: string } }> = record({
  collaborator: optionalRecord({ displayName: text() }),
});
export const BucksReplyRecord: Decoder<BucksReply> = record({ balance: count(), transactions: listOf(v.unknown()) });

export const PitchVersionEntryRecord: Decoder<PitchVersionEntry> = record({
  pitch: GreenlightPitchRecord,
  totalVotes: optionalCount(),
  recentVotes: optionalListOf(PitchVoteRecord),
});

export const LauncherReleaseRecord: Decoder<LauncherRelease> = record({
  id: id(),
  version: text(),
  buildNumber: count(),
  downloadUrl: text(),
  sizeBytes: count(),
  releaseNotes: text(),
  publishedAt: text(),
});
export const ReleaseReplyRecord: Decoder<{ release: LauncherRelease }> = record({ release: LauncherReleaseRecord });

export const StorageSummaryRecord: Decoder<{ totalBytes: number }> = record({ totalBytes: count() });
export const UploadStartRecord: Decoder<{ uploadId: string; key: string }> = record({ uploadId: nonEmptyText(), key: nonEmptyText() });
export const UploadPartRecord: Decoder<{ etag: string }> = record({ etag: nonEmptyText() });
// The build's address is what the title's channel records; a completion without one is no build.
export const UploadResultRecord: Decoder<BuildUploadResult> = record({ downloadUrl: nonEmptyText(), sizeBytes: count() });
