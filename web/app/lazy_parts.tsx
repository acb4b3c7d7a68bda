// The views and dialogs the shell mounts that the first screen does not need, each in a chunk of
// its own that loads when it is first shown. They are wrapped here, where they are mounted, so
// that a view whose file is replaced stays out of the first chunk. Every chunk also waits for the
// secrets, which some read synchronously when they mount.
//
// A new view or dialog of the shell: add one `part(...)` line here and import it in AppShell from
// this file, never from its own; pass `whenOpen` when it stays mounted while closed. Then add the
// places that open it to OPENINGS in tests/e2e/support/lazy_parts.ts. The page build fails when a
// feature's module or a dialog reaches the first chunk (web/scripts/chunk_budget.ts).
import type { ComponentType, ReactNode } from 'react';
import { secretStore } from '../frame/secrets/secret_store';
import { lazyComponent } from '../frame/ui/lazy_component';
import { DIALOG_LOADING, PANEL_LOADING, VIEW_LOADING } from '../frame/ui/loading_states';

// For parts that may stay mounted while closed: nothing loads before they first open.
const whenOpen = (props: { isOpen: boolean }) => props.isOpen;

function part<P extends object>(load: () => Promise<ComponentType<P>>, fallback?: ReactNode, neededWhen?: (props: NoInfer<P>) => boolean) {
  return lazyComponent(() => Promise.all([load(), secretStore.whenLoaded()]).then(([component]) => component), fallback, neededWhen);
}

export const DeveloperHub = part(() => import('../devhub/DeveloperHub').then((m) => m.DeveloperHub), VIEW_LOADING);
export const AssistantPanel = part(() => import('../devhub/AssistantPanel').then((m) => m.AssistantPanel), PANEL_LOADING, whenOpen);
export const CommunityChat = part(() => import('../community/CommunityChat').then((m) => m.CommunityChat), VIEW_LOADING);
export const DirectMessages = part(() => import('../community/DirectMessages').then((m) => m.DirectMessages), VIEW_LOADING);
export const BrowseCatalog = part(() => import('../community/BrowseCatalog').then((m) => m.BrowseCatalog), VIEW_LOADING);
export const GreenlightArena = part(() => import('../community/GreenlightArena').then((m) => m.GreenlightArena), VIEW_LOADING);
export const MatchBeaconToast = part(() => import('../community/MatchBeaconToast').then((m) => m.MatchBeaconToast));
export const TourOverlay = part(() => import('../community/TourOverlay').then((m) => m.TourOverlay), undefined, whenOpen);
export const AdminStudio = part(() => import('../admin/AdminStudio').then((m) => m.AdminStudio), DIALOG_LOADING);

export const LoginModal = part(() => import('../frame/auth/LoginModal').then((m) => m.LoginModal), DIALOG_LOADING);
export const ChangePasswordModal = part(() => import('../frame/auth/ChangePasswordModal').then((m) => m.ChangePasswordModal), DIALOG_LOADING);
export const SettingsModal = part(() => import('../frame/dialogs/SettingsModal').then((m) => m.SettingsModal), DIALOG_LOADING);
export const FeedbackModal = part(() => import('../frame/dialogs/FeedbackModal').then((m) => m.FeedbackModal), DIALOG_LOADING, whenOpen);
export const UpdateModal = part(() => import('../frame/dialogs/UpdateModal').then((m) => m.UpdateModal), DIALOG_LOADING, whenOpen);
export const ProfileModal = part(() => import('../frame/people/ProfileModal').then((m) => m.ProfileModal), DIALOG_LOADING, whenOpen);
