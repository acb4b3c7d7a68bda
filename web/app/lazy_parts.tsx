// The views and dialogs the shell mounts that the first screen does not need, each in a chunk of
// its own that loads when it is first shown. They are wrapped here, where they are mounted, so
// that a view whose file is replaced stays out of the first chunk. Every chunk also waits for the
// secrets, which some read synchronously when they mount.
//
// Each draws inside a boundary of its own, named here for its failure notice (see
// frame/ui/view_boundary).
//
// A new view or dialog of the shell: add one `part(...)` line here and import it in AppShell from
// this file, never from its own; pass `whenOpen` when it stays mounted while closed. Then add the
// places that open it to OPENINGS in tests/e2e/support/lazy_parts.ts. The page build fails when a
// feature's module or a dialog reaches the first chunk (web/scripts/chunk_budget.ts).
import type { ComponentType, ReactNode } from 'react';
import { secretStore } from '../frame/secrets/secret_store';
import { lazyComponent, type PartBoundary } from '../frame/ui/lazy_component';
import { DIALOG_LOADING, PANEL_LOADING, VIEW_LOADING } from '../frame/ui/loading_states';

// For parts that may stay mounted while closed: nothing loads before they first open.
const whenOpen = (props: { isOpen: boolean }) => props.isOpen;

function part<P extends object>(boundary: PartBoundary | string, load: () => Promise<ComponentType<P>>, fallback?: ReactNode, neededWhen?: (props: NoInfer<P>) => boolean) {
  const named = typeof boundary === 'string' ? { name: boundary } : boundary;
  return lazyComponent(() => Promise.all([load(), secretStore.whenLoaded()]).then(([component]) => component), fallback, neededWhen, named);
}

export const DeveloperHub = part('Developer Hub', () => import('../devhub/DeveloperHub').then((m) => m.DeveloperHub), VIEW_LOADING);
export const AssistantPanel = part('Orvel Copilot', () => import('../devhub/AssistantPanel').then((m) => m.AssistantPanel), PANEL_LOADING, whenOpen);
export const CommunityChat = part('Community Chat', () => import('../community/CommunityChat').then((m) => m.CommunityChat), VIEW_LOADING);
export const DirectMessages = part('Direct Messages', () => import('../community/DirectMessages').then((m) => m.DirectMessages), VIEW_LOADING);
export const BrowseCatalog = part('Browse Catalog', () => import('../community/BrowseCatalog').then((m) => m.BrowseCatalog), VIEW_LOADING);
export const GreenlightArena = part('Greenlight Arena', () => import('../community/GreenlightArena').then((m) => m.GreenlightArena), VIEW_LOADING);
export const MatchBeaconToast = part({ name: 'The match callout', layout: 'panel' }, () => import('../community/MatchBeaconToast').then((m) => m.MatchBeaconToast));
export const RewardNotice = part({ name: 'The reward notice', layout: 'panel' }, () => import('./RewardNotice').then((m) => m.RewardNotice));
export const TourOverlay = part({ name: 'The guided tour', layout: 'dialog' }, () => import('../community/TourOverlay').then((m) => m.TourOverlay), undefined, whenOpen);
export const AdminStudio = part('Admin Studio', () => import('../admin/AdminStudio').then((m) => m.AdminStudio), DIALOG_LOADING);

export const LoginModal = part('Sign-in', () => import('../frame/auth/LoginModal').then((m) => m.LoginModal), DIALOG_LOADING);
export const ChangePasswordModal = part('Change Password', () => import('../frame/auth/ChangePasswordModal').then((m) => m.ChangePasswordModal), DIALOG_LOADING);
export const SettingsModal = part('Settings', () => import('../frame/dialogs/SettingsModal').then((m) => m.SettingsModal), DIALOG_LOADING);
export const FeedbackModal = part('Feedback', () => import('../frame/dialogs/FeedbackModal').then((m) => m.FeedbackModal), DIALOG_LOADING, whenOpen);
export const UpdateModal = part('The launcher update', () => import('../frame/dialogs/UpdateModal').then((m) => m.UpdateModal), DIALOG_LOADING, whenOpen);
export const ProfileModal = part('Profile', () => import('../frame/people/ProfileModal').then((m) => m.ProfileModal), DIALOG_LOADING, whenOpen);
