-- Each staff member's classification for the GES staffing return: gender, trained-teacher status
-- and the level they mainly teach. One row per staff member, kept apart from the HR profile.
-- Administrators of the school read and write it; nobody deletes it (it goes with the account).

create table public.ges_staffing_details (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  staff_user_id uuid not null references public.school_users (id) on delete cascade,
  gender text not null check (gender in ('male', 'female')),
  teacher_training_status text not null
    check (teacher_training_status in ('trained', 'untrained', 'not_applicable')),
  reporting_level text not null check (reporting_level in ('KG', 'Primary', 'JHS', 'Non-teaching')),
  updated_by uuid references auth.users (id) on delete set null,
  updated_at timestamptz not null default now(),
  constraint ges_staffing_details_staff_user_id_key unique (staff_user_id)
);
create index ges_staffing_details_school_idx on public.ges_staffing_details (school_id);

-- The staff member is staff of the row's school, whoever writes it. With the write rules (the
-- row's school is the caller's, before and after), an upsert on the staff member's key can never
-- reach or re-home another school's row.
create function velmora_private.ges_staffing_details_guard() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  perform velmora_private.require_same_school(new.school_id, 'public.school_users', new.staff_user_id);
  return new;
end $$;
create trigger ges_staffing_details_guard before insert or update on public.ges_staffing_details
  for each row execute function velmora_private.ges_staffing_details_guard();
create trigger ges_staffing_details_writer before insert or update on public.ges_staffing_details
  for each row execute function velmora_private.stamp_writer('updated_by');
create trigger ges_staffing_details_touch before update on public.ges_staffing_details
  for each row execute function velmora_private.touch_updated_at();

alter table public.ges_staffing_details enable row level security;
call velmora_private.add_admin_read_rule('public.ges_staffing_details');
call velmora_private.add_admin_write_rules('public.ges_staffing_details');
grant select, insert, update on public.ges_staffing_details to authenticated;
