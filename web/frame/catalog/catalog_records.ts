// How a title of the catalogue is read, from the web API and from the local title list. A title
// without an id is dropped from its list; every other field takes its default when it cannot be
// read, and fields the page does not know are kept, so that a saved title passes them back.
import {
  count,
  dictionary,
  flag,
  id,
  oneOf,
  onlyFields,
  optionalCount,
  optionalFlag,
  optionalListOf,
  optionalOneOf,
  optionalRecord,
  optionalText,
  optionalTextList,
  record,
  text,
  textList,
  type Decoder,
} from '../decode/fields';
import type { CatalogApp, ReleaseChannel } from './types';

const ReleaseChannelRecord: Decoder<ReleaseChannel> = record({
  version: text(),
  buildNumber: count(),
  downloadUrl: text(),
  sizeBytes: count(),
  releaseNotes: text(),
  updatedAt: text(),
  sha256: optionalText(),
});

const developmentConfigFields = {
  enabled: flag(),
  // A title whose engine the page does not know is run as a custom project.
  engine: oneOf(['unreal', 'godot', 'custom'], 'custom'),
  engineVersion: text(),
  sourceControl: optionalOneOf(['perforce', 'kvsc']),
  kvscDepotId: optionalText(),
  kvscServerUrl: optionalText(),
  depotPath: optionalText(),
  stream: optionalText(),
  projectRelativePath: optionalText(),
  customArgs: optionalTextList(),
  customLaunchCommand: optionalText(),
};

const packagedConfigFields = {
  enabled: flag(),
  executableRelativePath: text(),
  defaultArgs: optionalTextList(),
  channels: dictionary(ReleaseChannelRecord),
};

const proofOfPlayFields = {
  verifiedSessions: optionalCount(),
  wouldPlayPercent: optionalCount(),
  pulseScore: optionalCount(),
  tier: optionalText(),
  needsTesters: optionalFlag(),
  targetTesterQuota: optionalCount(),
  scoutUrgencyScore: optionalCount(),
  scoutBonusBucks: optionalCount(),
};

// The fields the library's first screen reads of every title of a long catalogue, before the
// titles themselves are read: the same decoders as the title's, so that they read the same.
const firstScreenFields = { id: id(), isFollowed: optionalFlag(), canAdmin: optionalFlag(), isOwner: optionalFlag(), ownerId: optionalText() };
export type TitleFacts = Pick<CatalogApp, 'id' | 'isFollowed' | 'canAdmin' | 'isOwner' | 'ownerId'>;
// Only the id can fail a title (every other field has its default), so the entries this keeps
// are those the title's record keeps.
export const TitleFactsRecord: Decoder<TitleFacts> = onlyFields(firstScreenFields);

export const CatalogAppRecord: Decoder<CatalogApp> = record({
  id: firstScreenFields.id,
  name: text(),
  tagline: text(),
  description: text(),
  iconUrl: text(),
  bannerUrl: text(),
  screenshots: optionalTextList(),
  // The studio's choice for a new title, and the narrower of the two.
  defaultAccess: oneOf(['public', 'invite_only'], 'invite_only'),
  userAccessLevel: oneOf(['admin', 'developer', 'playtester'], 'playtester'),
  tags: textList(),
  developmentConfig: optionalRecord(developmentConfigFields),
  packagedConfig: optionalRecord(packagedConfigFields),
  matchmakingBounty: optionalCount(),
  isFollowed: firstScreenFields.isFollowed,
  canAdmin: firstScreenFields.canAdmin,
  isOwner: firstScreenFields.isOwner,
  ownerId: firstScreenFields.ownerId,
  submissionStatus: optionalOneOf(['none', 'pending', 'approved', 'rejected']),
  submissionNotes: optionalText(),
  submittedAt: optionalText(),
  playtestObjectives: optionalTextList(),
  knownIssues: optionalTextList(),
  keybindings: optionalListOf(record({ action: text(), key: text() })),
  greenlightPitch: optionalRecord({ voteCount: optionalCount() }),
  proofOfPlay: optionalRecord(proofOfPlayFields),
});
