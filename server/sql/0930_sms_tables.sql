-- Guardian SMS consent: one row per learner, for the guardian number on the learner's record.
-- Permission holds for the number it was given for (phone_at_consent); a new number on the record
-- resets it until it is recorded again. A withdrawal (withdrawn_at) keeps that number from every
-- guardian SMS, whichever learner it is stored for.

create table velmora_private.guardian_sms_consents (
  student_id uuid primary key references public.students (id) on delete cascade,
  school_id uuid not null references public.schools (id) on delete cascade,
  opted_in boolean not null default false,
  source text check (source in ('verbal', 'written', 'digital')),
  confirmed_at timestamptz,
  withdrawn_at timestamptz,
  phone_at_consent text,
  recorded_by uuid references auth.users (id) on delete set null,
  updated_at timestamptz not null default now()
);
create index guardian_sms_consents_school_idx on velmora_private.guardian_sms_consents (school_id);
create trigger guardian_sms_consents_touch before update on velmora_private.guardian_sms_consents
  for each row execute function velmora_private.touch_updated_at();

-- Whoever changes a learner's guardian number resets the permission recorded for it.
create function velmora_private.students_guardian_phone_changed() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if velmora_private.sms_phone(new.guardian_phone) is distinct from velmora_private.sms_phone(old.guardian_phone) then
    update velmora_private.guardian_sms_consents set opted_in = false
    where student_id = new.id and opted_in;
  end if;
  return null;
end $$;
create trigger students_guardian_phone_changed after update of guardian_phone on public.students
  for each row when (new.guardian_phone is distinct from old.guardian_phone)
  execute function velmora_private.students_guardian_phone_changed();

revoke all on velmora_private.guardian_sms_consents from public;
