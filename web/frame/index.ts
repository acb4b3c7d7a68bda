// The page's foundation, for the shell and the features built on it.
export { isNative, invokeNative, listenNative, markNativeReady, type UnlistenFn } from './native/bridge';
export { standaloneInvoke } from './native/standalone_bridge';
export {
  nativeApp,
  nativeEngines,
  nativeKvsc,
  nativeLocalServer,
  nativeNotifications,
  nativeP4,
  nativePackages,
  nativeSecrets,
  nativeSettings,
  nativeUpdater,
  SECRET_NAMES,
  type DownloadPackageRequest,
  type SecretName,
} from './native/wrappers';
export * from './native/types';
export { apiClient, createApiClient, getApiBaseUrl, resolveAssetUrl, type ApiClient } from './api/client';
export { DEFAULT_API_BASE_URL, API_URL_OVERRIDE_KEY } from './api/base_url';
export { UPLOAD_PART_SIZE } from './api/builds';
export type { PitchVersionEntry } from './api/admin';
export { CURRENT_USER_KEY } from './api/session';
export { ReplyShapeError } from './api/read_reply';
export { ApiFailure, SavedLocallyFailure, isApiFailure, plainCause, userMessage, withCause, type FailureKind } from './api/failures';
export { fallbackChannels, isUnsentChatId, UnsentMessageFailure } from './api/chat';
export * from './api/types';
export { BUILTIN_CATALOG } from './catalog/builtin_catalog';
export { CATALOG_IMAGES, applyCatalogImages } from './catalog/catalog_images';
export { loadLocalApps, saveLocalApps, loadLocalFollows, saveLocalFollows } from './catalog/local_lists';
export * from './catalog/types';
export { secretStore, migrateLegacyToken, type SecretStore } from './secrets/secret_store';
export { DEFAULT_GAMES_DIR_TEXT, gamesFolder, installFolderName, launchTarget, titleInstallDir, type LaunchTarget } from './install/install_dir';
export { pageStorage, readJson, readKey, type KeyValueStorage } from './storage/page_storage';
export { UserAvatar, type AvatarSize, type UserAvatarProps } from './people/UserAvatar';
export { BucksIcon } from './people/BucksIcon';
export { ProfileModal, type ProfileModalProps } from './people/ProfileModal';
export { resizeAvatarImage, type ResizedAvatar } from './people/avatar_resize';
export type { Member } from './people/profile_rules';
export { usePackageState, type PackageState } from './title/usePackageState';
export { formatDownloadSize } from './title/package_rules';
export { formatBytes, tagBadge } from './title/header_rules';
export { isNewerVersion } from './shell/version_check';
export { GAME_INVITE_PREFIX, isGameInviteText } from './presence/game_invite';
export { launchInstalledTitle, type InstalledLaunchDeps } from './install/launch_installed';
export { isDevPrivileged } from './shell/shell_settings';
export type { PersonaMode } from './shell/persona';
export type { TitleTab, HubTab, SettingsTab } from './shell/navigation';
export { Icon, type IconName } from './ui/Icon';
export { lazyComponent, preloadWhenIdle, type LazyComponent } from './ui/lazy_component';
export { ViewBoundary, type FailureLayout } from './ui/view_boundary';
export { LoadFailure } from './ui/LoadFailure';
export { SendFailure } from './ui/SendFailure';
export { ErrorLine } from './ui/ErrorLine';
export { useWholeTextTitle } from './ui/useWholeTextTitle';
export { usePoller, type PollControl } from './polling/usePoller';
// The vocabulary records are read in (see decode/fields), for records a feature reads itself.
export * as decode from './decode/fields';
export { DIALOG_LOADING, PANEL_LOADING, VIEW_LOADING } from './ui/loading_states';
