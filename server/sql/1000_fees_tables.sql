-- School fees: the fee items of an academic year, the charge of an item to each learner it applies
-- to, and the payments received against those charges. Staff read the fee items; only the
-- school's administrators read charges and payments and write items and payments. Charges are
-- made only by generate_fee_charges (1001); a payment leaves force only through
-- reverse_fee_payment. Amounts are numeric(12,2): a payment is above zero, an item or a charge
-- never below, and none is NaN or infinite (which numeric would otherwise take).

create table public.fee_items (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  academic_year_id uuid not null references public.academic_years (id),
  class_id uuid references public.classes (id),
  name text not null constraint fee_items_name_present check (btrim(name) <> '' and length(name) <= 120),
  amount numeric(12,2) not null constraint fee_items_amount_not_negative check (amount >= 0 and amount not in ('NaN', 'Infinity', '-Infinity')),
  due_date date,
  mandatory boolean not null default true,
  active boolean not null default true,
  created_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now()
);
create index fee_items_school_year_idx on public.fee_items (school_id, academic_year_id);

create table public.student_charges (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  student_id uuid not null references public.students (id),
  fee_item_id uuid not null references public.fee_items (id),
  amount_due numeric(12,2) not null constraint student_charges_amount_not_negative check (amount_due >= 0 and amount_due not in ('NaN', 'Infinity', '-Infinity')),
  status text not null default 'open' check (status in ('open', 'paid', 'waived')),
  created_at timestamptz not null default now(),
  constraint student_charges_student_id_fee_item_id_key unique (student_id, fee_item_id)
);
create index student_charges_school_student_idx on public.student_charges (school_id, student_id, created_at desc);
create index student_charges_fee_item_idx on public.student_charges (fee_item_id);

create table public.fee_payments (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  student_id uuid not null references public.students (id),
  charge_id uuid not null references public.student_charges (id),
  amount numeric(12,2) not null constraint fee_payments_amount_positive check (amount > 0 and amount not in ('NaN', 'Infinity', '-Infinity')),
  payment_method text not null check (payment_method in ('Cash', 'Bank', 'Mobile', 'Other')),
  reference text not null default '' constraint fee_payments_reference_length check (length(reference) <= 120),
  paid_at timestamptz not null default now(),
  status text not null default 'posted' check (status in ('posted', 'reversed')),
  reversed_at timestamptz,
  reversed_by uuid references auth.users (id) on delete set null,
  recorded_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now()
);
create index fee_payments_school_paid_idx on public.fee_payments (school_id, paid_at desc);
create index fee_payments_charge_idx on public.fee_payments (charge_id);

-- The year and the class of a fee item belong to its school, whoever writes it.
create function velmora_private.fee_items_guard() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  perform velmora_private.require_same_school(new.school_id, 'public.academic_years', new.academic_year_id);
  if new.class_id is not null then
    perform velmora_private.require_same_school(new.school_id, 'public.classes', new.class_id);
  end if;
  return new;
end $$;
create trigger fee_items_guard before insert or update on public.fee_items
  for each row execute function velmora_private.fee_items_guard();
create trigger fee_items_writer before insert on public.fee_items
  for each row execute function velmora_private.stamp_writer('created_by');

create function velmora_private.student_charges_guard() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  perform velmora_private.require_same_school(new.school_id, 'public.students', new.student_id);
  perform velmora_private.require_same_school(new.school_id, 'public.fee_items', new.fee_item_id);
  return new;
end $$;
create trigger student_charges_guard before insert or update on public.student_charges
  for each row execute function velmora_private.student_charges_guard();

-- A payment is taken against a charge of the same learner and school, and enters in force: the
-- status and the reversal columns are the server's.
create function velmora_private.fee_payments_guard() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  perform velmora_private.require_same_school(new.school_id, 'public.students', new.student_id);
  if not exists (select from public.student_charges
                 where id = new.charge_id and student_id = new.student_id and school_id = new.school_id) then
    raise exception 'Choose a fee charge of this learner.';
  end if;
  if tg_op = 'INSERT' then
    new.status := 'posted';
    new.reversed_at := null;
    new.reversed_by := null;
  end if;
  return new;
end $$;
create trigger fee_payments_guard before insert or update on public.fee_payments
  for each row execute function velmora_private.fee_payments_guard();
create trigger fee_payments_writer before insert on public.fee_payments
  for each row execute function velmora_private.stamp_writer('recorded_by');

-- A charge reads "paid" while its posted payments cover what is due and "open" otherwise; a
-- waived charge stays waived.
create function velmora_private.refresh_charge_status() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  update public.student_charges c
  set status = case when (select coalesce(sum(p.amount), 0) from public.fee_payments p
                          where p.charge_id = c.id and p.status = 'posted') >= c.amount_due
                    then 'paid' else 'open' end
  where c.id = new.charge_id and c.status <> 'waived';
  return null;
end $$;
create trigger fee_payments_charge_status after insert or update of status on public.fee_payments
  for each row execute function velmora_private.refresh_charge_status();

revoke all on function velmora_private.fee_items_guard(), velmora_private.student_charges_guard(),
  velmora_private.fee_payments_guard(), velmora_private.refresh_charge_status() from public;

-- Row rules: one policy per command; no deletes, and payments change only through the procedure.
alter table public.fee_items enable row level security;
alter table public.student_charges enable row level security;
alter table public.fee_payments enable row level security;

call velmora_private.add_staff_read_rule('public.fee_items');
create policy fee_items_insert on public.fee_items for insert to authenticated
  with check (school_id = (select velmora_private.admin_write_school()));
create policy fee_items_update on public.fee_items for update to authenticated
  using (school_id = (select velmora_private.admin_write_school()))
  with check (school_id = (select velmora_private.admin_write_school()));
grant select on public.fee_items to authenticated;
grant insert (school_id, academic_year_id, class_id, name, amount, due_date, mandatory, active, created_by)
  on public.fee_items to authenticated;
grant update (class_id, name, amount, due_date, mandatory, active) on public.fee_items to authenticated;

call velmora_private.add_admin_read_rule('public.student_charges');
grant select on public.student_charges to authenticated;

call velmora_private.add_admin_read_rule('public.fee_payments');
create policy fee_payments_insert on public.fee_payments for insert to authenticated
  with check (school_id = (select velmora_private.admin_write_school()));
grant select on public.fee_payments to authenticated;
grant insert (school_id, student_id, charge_id, amount, payment_method, reference, paid_at, status, recorded_by)
  on public.fee_payments to authenticated;
